#include "app/Varnopi.h"
#include "desktop/ApplicationService.h"
#include "desktop/DesktopIntegration.h"
#include "playlist/Form1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // The program reads no command line: Qt gets the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    varnopi::prepareApplication(app);
    int status = 0;
    {
        // Form1 owns the player window and through it the engine; both go before
        // QApplication does: the windows, and the video's window the engine draws into, are
        // taken down through the toolkit.
        Form1 form1(varnopi::engineComponentFactory());
        // One program: a start while another runs hands over to it (its playlist window comes
        // up) and ends, showing nothing.
        ApplicationService application(form1);
        if (application.claim() == ApplicationService::Claim::HeldByAnother) {
            return ApplicationService::activateHolder() ? 0 : 1;
        }
        const DesktopIntegration desktop(form1);
        form1.show();
        status = QApplication::exec();
    }
    return status;
}
