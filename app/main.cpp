#include "app/AfterFirstPaint.h"
#include "app/Varnopi.h"
#include "desktop/ApplicationService.h"
#include "desktop/DesktopIntegration.h"
#include "playlist/Form1.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[]) {
    // The program reads no command line: Qt gets the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    varnopi::prepareApplication(app);
    // Before the window: only what the playlist window needs to show, and whether the program
    // already runs.
    int status = 0;
    {
        // Form1 owns the player window and through it the engine; both go before
        // QApplication does: the windows, and the video's window the engine draws into, are
        // taken down through the toolkit.
        Form1 form1(varnopi::engineComponentFactory());
        form1.setPlayerPreparation(varnopi::enginePreparation());
        // One program: a start while another runs hands over to it (its playlist window comes
        // up) and ends, showing nothing. One round trip on the bus, before anything shows.
        ApplicationService application(form1);
        if (application.claim() == ApplicationService::Claim::HeldByAnother) {
            return ApplicationService::activateHolder() ? 0 : 1;
        }
        // After the first paint: the desktop's services, whose bus names wait on the session
        // bus. Declared after Form1, so they go before it.
        std::unique_ptr<DesktopIntegration> desktop;
        const AfterFirstPaint afterPaint(
            form1, [&] { desktop = std::make_unique<DesktopIntegration>(form1); });
        form1.show();
        status = QApplication::exec();
    }
    return status;
}
