// Shows the real playlist window, with a media component that plays nothing, for the
// out-of-process accessibility test: the entries to preload come on the command line.
#include "fakes/FakeMediaComponent.h"
#include "playlist/Form1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("varnopi-a11y-host"));
    app.setQuitOnLastWindowClosed(false);
    Form1 form1([](QWidget *parent) { return new FakeMediaComponent(parent); });
    form1.List1_OLEDragDrop(app.arguments().mid(1));
    form1.show();
    return QApplication::exec();
}
