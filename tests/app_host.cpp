// The whole program with its real engine, driven from the command line of this test host
// (the program itself reads none): app_host <scenario> <media file>...
//   play       double-click the first entry, close the playlist window once it runs
//   fullscreen as play, but go full screen first
//   loading    close the playlist window right after handing the file over
// Prints "closing" when it closes the window; exits with the program's status, or with 3 right
// after the standard error report, whose modal message would wait for a user.
#include "app/Varnopi.h"
#include "base/FatalError.h"
#include "component/MediaComponent.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    varnopi::prepareApplication(app);
    setFatalErrorHandler([](const QString &) { ::_exit(3); });
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: app_host play|fullscreen|loading FILE...\n");
        return 2;
    }
    const QString scenario = args.first();
    int status = 0;
    {
        Form1 form1(varnopi::engineComponentFactory());
        form1.show();
        form1.List1_OLEDragDrop(args.mid(1));
        form1.List1->setCurrentRow(0);

        auto closeNow = [&form1] {
            std::printf("closing\n");
            std::fflush(stdout);
            form1.close();
        };
        QTimer::singleShot(200, &form1, [&] {
            if (scenario == QLatin1String("fullscreen")) {
                form1.Command3_Click();
            }
            form1.Saisei();
            if (scenario == QLatin1String("loading")) {
                closeNow();
                return;
            }
            QObject::connect(&form1.player().ActiveMovie1(), &MediaComponent::StateChange, &form1,
                             [closeNow](std::int32_t, std::int32_t newState) {
                                 if (newState == MediaComponent::Running) {
                                     QTimer::singleShot(200, closeNow);
                                 }
                             });
        });
        status = QApplication::exec();
    }
    return status;
}
