// Another program on the desktop that files are dragged from, as a file manager offers them:
// `text/uri-list` with each byte of a name that is not plain ASCII percent-encoded, as given on
// the command line, and the names as text besides (where such bytes read as replacement marks).
// It prints "ready X Y" (the global point to press on) once its window is up; a press there and
// a move past the drag distance start the drag, and "dropped 1" when the target took it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// The list handed over exactly as given: QMimeData::setData would read a `text/uri-list` as
// URLs, through text, and a name's bytes that are not UTF-8 would not survive that.
class ExactMimeData : public QMimeData {
public:
    ExactMimeData(QByteArray uriList, QString text)
        : m_uriList(std::move(uriList))
        , m_text(std::move(text)) {}

    QStringList formats() const override {
        return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
    }

protected:
    QVariant retrieveData(const QString &format, QMetaType) const override {
        if (format == QLatin1String("text/uri-list")) {
            return m_uriList;
        }
        return format == QLatin1String("text/plain") ? QVariant(m_text) : QVariant();
    }

private:
    QByteArray m_uriList;
    QString m_text;
};

class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray uriList)
        : m_uriList(std::move(uriList)) {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(20, 40, 160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressedAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent *event) override {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressedAt).manhattanLength() <
                QApplication::startDragDistance()) {
            return;
        }
        QString text;
        for (const QByteArray &line : m_uriList.split('\n')) {
            if (!line.trimmed().isEmpty()) {
                text += QString::fromUtf8(QByteArray::fromPercentEncoding(line.trimmed().mid(7)));
                text += u'\n';
            }
        }
        auto *drag = new QDrag(this);
        drag->setMimeData(new ExactMimeData(m_uriList, text)); // the drag owns it
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("dropped %d\n", done == Qt::CopyAction ? 1 : 0);
        std::fflush(stdout);
        // The target asks for the data after the drop: the program stays to answer until it
        // is ended.
    }

    void showEvent(QShowEvent *) override {
        QTimer::singleShot(300, this, [this] {
            const QPoint spot = mapToGlobal(rect().center());
            std::printf("ready %d %d\n", spot.x(), spot.y());
            std::fflush(stdout);
        });
    }

private:
    QByteArray m_uriList;
    QPoint m_pressedAt;
};

} // namespace

// A URI with each percent-encoded byte that is not ASCII written as the byte itself, as some
// programs put names in their drags.
QByteArray withRawBytes(const QByteArray &uri) {
    QByteArray raw;
    for (qsizetype i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && uri[i + 1] >= '8') {
            raw += QByteArray::fromHex(uri.mid(i + 1, 2));
            i += 2;
        } else {
            raw += uri[i];
        }
    }
    return raw;
}

// Arguments: [--raw-bytes] then the URIs, each percent-encoded.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QByteArray uriList;
    const bool raw = argc > 1 && QByteArray(argv[1]) == "--raw-bytes";
    for (int i = raw ? 2 : 1; i < argc; ++i) {
        uriList += (raw ? withRawBytes(argv[i]) : QByteArray(argv[i])) + "\r\n";
    }
    DragSource source(uriList);
    source.show();
    return QApplication::exec();
}
