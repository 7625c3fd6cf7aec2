"""What a program paints is on the terminal when the call returns, before it
waits: a busy panel during a sleep, a progress field updated while the
program works, a dialog gone once destroyed. The terminal is taken with the
first panel, not by pan_init. After the last panel the
terminal is left alone: a message printed then stays visible while
pan_sound, pan_delay and pan_get_key run, and a later fgets echoes. An idle
function may open a panel over a running form: the loop goes on over it.
A window resized while the program works reaches its next key read."""

import os
import unittest

import harness


def probe(mode):
    return [harness.build_path("tests", "showprobe"), mode, "{dir}"]


class ShownAtOnce(unittest.TestCase):
    def marked(self, p, name):
        return os.path.exists(os.path.join(p.dir, name))

    def wait_marked(self, p, name):
        p.wait_for(lambda: self.marked(p, name), f"the probe's step {name}")

    def go(self, p, name):
        open(os.path.join(p.dir, name), "w").close()

    def tty_is_the_programs_again(self, p, text):
        """A line typed now is echoed and read as a line, and the modes end as found."""
        p.literal(text)
        p.wait_text(text)
        p.keys("Enter")
        p.wait_text("line " + text)
        self.assertEqual(p.wait_exit(), 0)
        before, after = p.stty_modes()
        self.assertEqual(before, after, "tty modes changed")

    def test_busy_panel_shows_during_a_sleep(self):
        with harness.Pane(probe("busy")) as p:
            self.wait_marked(p, "sleep")
            p.wait_text("Please wait: working")
            self.assertFalse(self.marked(p, "sleep.done"), "seen only after the sleep")
            self.assertEqual(p.wait_exit(), 0)

    def test_progress_field_shows_each_update_while_working(self):
        with harness.Pane(probe("progress")) as p:
            for i, step in enumerate(("step one", "step two", "step three"), 1):
                p.wait_text("Progress: " + step)
                self.go(p, f"go{i}")
            self.assertEqual(p.wait_exit(), 0)

    def test_destroyed_dialog_is_gone_while_the_program_works(self):
        with harness.Pane(probe("dialog")) as p:
            p.wait_text("Save the changes?")
            self.go(p, "go1")
            p.wait_for(lambda: not any("Save the changes?" in l for l in p.lines()),
                       "the dialog to go")
            # The form it covered is back, its field as it was.
            self.assertIn("The form under the dialog", "\n".join(p.lines()))
            self.assertIn("Name: Ada", "\n".join(p.lines()))
            self.go(p, "go2")
            self.assertEqual(p.wait_exit(), 0)

    def test_the_terminal_is_taken_with_the_first_panel_not_before(self):
        # Standard error on the terminal too, as where it is held.
        argv = ["sh", "-c", 'exec 2>/dev/tty; exec "$0" first "$1"', *probe("first")[0::2]]
        with harness.Pane(argv, stdout_to_file=False) as p:
            self.wait_marked(p, "init")
            p.wait_text("printed before the first panel")
            p.wait_text("error before the first panel")
            self.assertEqual(p.fmt("alternate_on"), "0", "alternate screen taken by pan_init")
            self.go(p, "go1")
            self.wait_marked(p, "shown")
            p.wait_text("Please wait: working")
            self.assertEqual(p.fmt("alternate_on"), "1")
            self.assertNotIn("error under the panel", "\n".join(p.lines()))
            self.go(p, "go2")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.fmt("alternate_on"), "0")
            # Held while the panel showed, and shown once it is gone.
            p.wait_text("error under the panel")

    def test_after_the_last_panel_the_terminal_is_left_alone(self):
        with harness.Pane(probe("after"), stdout_to_file=False) as p:
            def left_alone(step):
                self.wait_marked(p, step)
                p.wait_text("message after the form")
                self.assertEqual(p.fmt("alternate_on"), "0", f"alternate screen taken in {step}")
                self.assertEqual(p.fmt("keypad_flag"), "0", f"keypad mode set in {step}")

            left_alone("sound")
            self.assertFalse(self.marked(p, "sound.done"), "checked only after pan_sound")
            left_alone("delay")
            left_alone("key")
            p.literal("x")
            p.wait_text("key 0078")
            self.tty_is_the_programs_again(p, "typed line")

    def test_key_read_after_the_last_panel_survives_ctrl_z_and_ctrl_c(self):
        # Stopped during the read, the program reads on after fg; ended by
        # Ctrl+C during it, it leaves the tty modes as they were.
        with harness.Pane(probe("after"), stdout_to_file=False, job_control=True) as p:
            self.wait_marked(p, "key")
            p.keys("C-z")
            p.wait_stopped()
            p.fg()
            p.literal("y")
            p.wait_text("key 0079")
            self.tty_is_the_programs_again(p, "abc")
        with harness.Pane(probe("after"), stdout_to_file=False, prelude="trap : INT; ") as p:
            self.wait_marked(p, "key")
            p.keys("C-c")
            self.assertEqual(p.wait_exit(), 130)
            before, after = p.stty_modes()
            self.assertEqual(before, after, "tty modes left raw")

    def test_idle_pop_up_over_a_form_then_esc(self):
        with harness.Pane(probe("idle")) as p:
            p.wait_text("Idle pop-up: press Esc")
            self.assertIn("The form under the dialog", "\n".join(p.lines()))
            p.keys("Escape")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.stdout(), b"key 001B\n")
            self.assertEqual(p.stderr(), b"")

    def test_a_resize_while_the_program_works_reaches_the_next_key_read(self):
        with harness.Pane(probe("resize")) as p:
            self.wait_marked(p, "work")
            p.tmux("resize-window", "-x", "60", "-y", "20")
            p.wait_for(lambda: p.fmt("pane_width") == "60", "the pane resized")
            self.go(p, "go1")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.stdout(), b"key FB00 60x20\n")


if __name__ == "__main__":
    unittest.main()
