/*
 * Sounds the system alert through Qt's static application beep.
 */
#include "Marrowfen/Desktop/Beep.h"

#include <QApplication>

namespace Marrowfen {

void SystemBeep::beep() {
    QApplication::beep();
}

}  // namespace Marrowfen
