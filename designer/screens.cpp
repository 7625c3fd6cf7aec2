// The designer's built-in screens, written as the user sees them (UTF-8
// box drawing) and converted to CP437 once, before main, by the library's
// code-page table.
#include <string>

#include "designer/designer.h"
#include "panel/cp437.h"

namespace designer {

namespace {

// Behind the edited panel: column ruler, title box and key summary.
const std::string desktop_text = panel::cp437_from_utf8(R"pan(size 0 0 24 79
background 3
tag ~ P0
tag ! PR0
~┬┬┬┼┬┬┬┬1┬┬┬┬┼┬┬┬┬2┬┬┬┬┼┬┬┬┬3┬┬┬┬┼┬┬┬┬4┬┬┬┬┼┬┬┬┬5┬┬┬┬┼┬┬┬┬6┬┬┬┬┼┬┬┬┬7┬┬┬┬┼┬┬┬┬







                            !                 ~
                            !                 ~
                            !   Tarvex        ~
                            !                 ~
                            !                 ~









    [Esc]-Quit    [F1]-Help       [F2]-Move Panel       [F3]-Save
    [F4]-Background color         [F5]-Execute          [F6]-Add Field
    [F7]-Modify Field Attributes  [F8]-Delete Field     [F9]-Size Panel
)pan");

// The quit question.
const std::string quitwin_text = panel::cp437_from_utf8(R"pan(size 22 28 24 51
tag $
tag % b
$╔════════════════════╗
 ║%Exit to DOS? (Y/N)$║
 ╚════════════════════╝
)pan");

// The help window; the SF fields show the current drawing set.
const std::string helpwin_text = panel::cp437_from_utf8(R"pan(size 1 5 17 73
background 0
tag ~ P7
TAG ! P7 SF1 SF2 SF3 SF4 SF5 SF6 SF11 SF7 SF8 SF9 SF10
~╔═════════════════════════════════════════════════════════════════╗
 ║     Tarvex                                                      ║
 ║           Help Window                        SF1  SF2           ║
 ║                                              ! ~  ! ~           ║
 ║  [Esc] - Quit                                                   ║
 ║  [F1]  - Help                             SF3   SF4   SF5       ║
 ║  [F2]  - Move panel                       ! ~   ! ~   ! ~       ║
 ║  [F3]  - Save panel                                             ║
 ║  [F4]  - Background color                 SF6   SF11  SF7       ║
 ║  [F5]  - Execute panel                    ! ~   ! ~   ! ~       ║
 ║  [F6]  - Add new field                                          ║
 ║  [F7]  - Modify field attributes          SF8   SF9   SF10      ║
 ║  [F8]  - Delete field                     ! ~   ! ~   ! ~       ║
 ║  [F9]  - Size panel                                             ║
 ║                             [F10] - Change Drawing Characters   ║
 ║                             [SFx] - Shift + Function key        ║
 ╚═════════════════════════════════════════════════════════════════╝
)pan");

// Attributes and name of a field.
const std::string fldattr_text = panel::cp437_from_utf8(R"pan(size 15 11 24 68
tag $ p
tag ~ u prot under high dark blink color rev name
tag * pr0
tag & pr1
tag ^ pr2
tag % pr3
tag # pr4
tag @ pr5
tag ! pr6
tag + pr7
$╔══════════════════════════════════════════════════════╗
 ║                                                      ║
 ║    Protected     :~ $(Y/N)    Underline :~ $(Y/N)    ║
 ║    High Intensity:~ $(Y/N)    Dark      :~ $(Y/N)    ║
 ║    Blink         :~ $(Y/N)    Color Code:~ $(0..7)   ║
 ║    Reverse       :~ $(Y/N)    Field Name:~        $  ║
 ║                                                      ║
 ║   0:*  $1:&  $2:^  $3:%  $4:#  $5:@  $6:!  $7:+  $   ║
 ║                                                      ║
 ╚══════════════════════════════════════════════════════╝
)pan");

// Background colour of the panel.
const std::string backgrnd_text = panel::cp437_from_utf8(R"pan(size 18 11 24 68
tag $ p
tag ~ u back
tag * pr0
tag & pr1
tag ^ pr2
tag % pr3
tag # pr4
tag @ pr5
tag ! pr6
tag + pr7
$╔══════════════════════════════════════════════════════╗
 ║                                                      ║
 ║           Background color code:~ $ (0..7)           ║
 ║                                                      ║
 ║   0:*  $1:&  $2:^  $3:%  $4:#  $5:@  $6:!  $7:+  $   ║
 ║                                                      ║
 ╚══════════════════════════════════════════════════════╝
)pan");

// The file name to save under, and a line for messages.
const std::string p_save_text = panel::cp437_from_utf8(R"pan(size 20 11 24 68
tag $ p
tag ~ ur name
tag % ph4 msg
$╔══════════════════════════════════════════════════════╗
 ║                                                      ║
 ║   Save as:~                                       $  ║
 ║%                                                    $║
 ╚══════════════════════════════════════════════════════╝
)pan");

// Shown while the user points at the new top-left corner.
const std::string mvwin_text = panel::cp437_from_utf8(R"pan(size 21 3 24 75
tag $
$╔═════════════════════════════════════════════════════════════════════╗
 ║ MOVE: Position cursor to new upper left corner of panel, then press ║
 ║ <enter>.  You will be asked for a save filename.  <ESC> to cancel.  ║
 ╚═════════════════════════════════════════════════════════════════════╝
)pan");

// Shown while the user points at the new bottom-right corner.
const std::string szwin_text = panel::cp437_from_utf8(R"pan(size 21 3 24 76
tag $
$╔══════════════════════════════════════════════════════════════════════╗
 ║ SIZE: Position cursor to new lower right corner of panel, then press ║
 ║ <enter>.  You will be asked for a save filename.  <ESC> to cancel.   ║
 ╚══════════════════════════════════════════════════════════════════════╝
)pan");

// No size line: the whole screen, one field from the top-left cell.
const std::string default_pan_text = "tag $\n$\n";

}  // namespace

const char *desktop = desktop_text.c_str();
const char *default_pan = default_pan_text.c_str();
const char *quitwin = quitwin_text.c_str();
const char *helpwin = helpwin_text.c_str();
const char *fldattr = fldattr_text.c_str();
const char *backgrnd = backgrnd_text.c_str();
const char *p_save = p_save_text.c_str();
const char *mvwin = mvwin_text.c_str();
const char *szwin = szwin_text.c_str();

}  // namespace designer
