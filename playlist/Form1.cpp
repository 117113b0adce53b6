#include "playlist/Form1.h"

#include "base/Int16.h"
#include "base/Logging.h"
#include "component/MediaComponent.h"
#include "playlist/FolderScan.h"
#include "playlist/PlaylistBox.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// The layout is designed in twips, 15 to a logical pixel.
constexpr QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

const QString captionRun = QStringLiteral("連続再生");
const QString captionStop = QStringLiteral("停止");
const QString captionFullScreen = QStringLiteral("フルスクリーン");
const QString captionDefaultSize = QStringLiteral("デフォルトサイズ");

const QString statusName = QStringLiteral("状態");

// Label1 as a screen reader sees it: a status bar named by the message it shows, or 状態 while
// it shows none. The widget's own accessible name stays empty on purpose: only then does
// QLabel::setText send the name-change event that announces each new message.
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString shown = static_cast<const QLabel *>(widget())->text();
            return shown.isEmpty() ? statusName : shown;
        }
        return QAccessibleWidget::text(t);
    }
};
} // namespace

const QString Form1::nothingToPlay = QStringLiteral("再生できるファイルがありません");

// The icon lives in a static library, whose resources are not registered by themselves.
static void initIcon() {
    Q_INIT_RESOURCE(varnopi);
}

Form1::Form1(Form2::ComponentFactory makeComponent, QWidget *parent)
    : QWidget(parent)
    , m_makeComponent(std::move(makeComponent)) {
    initIcon();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Varnopi"));
    setWindowIcon(QIcon(QStringLiteral(":/varnopi.png")));
    resize(twips(0, 0, 3870, 3000).size());

    Command1 = new QPushButton(captionRun, this);
    Command2 = new QPushButton(QStringLiteral("リストクリア"), this);
    Command3 = new QPushButton(captionFullScreen, this);
    List1 = new PlaylistBox(this);
    Label1 = new QLabel(this);
    m_scan = new FolderScan(this);

    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setObjectName(QStringLiteral("Command3"));
    List1->setObjectName(QStringLiteral("List1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText); // it shows file names, which may look like markup

    // Fixed places: resizing the window moves none of them.
    Command1->setGeometry(twips(0, 0, 1215, 375));
    Command2->setGeometry(twips(1200, 0, 1215, 375));
    Command3->setGeometry(twips(2400, 0, 1455, 375));
    List1->setGeometry(twips(0, 360, 3855, 2400));
    Label1->setGeometry(twips(0, 2760, 3855, 255));
    List1->lower(); // the buttons' bottom pixel overlaps the list's top one

    // Screen readers name the buttons by their captions, which change with the state, so
    // the buttons get descriptions only.
    Command1->setAccessibleDescription(
        QStringLiteral("選択した項目から最後まで順に再生します。再生中は停止します"));
    Command2->setAccessibleDescription(QStringLiteral("再生リストを空にします"));
    Command3->setAccessibleDescription(
        QStringLiteral("再生画面のフルスクリーン表示とデフォルトサイズを切り替えます"));
    List1->setAccessibleName(QStringLiteral("再生リスト"));
    List1->setAccessibleDescription(
        QStringLiteral("ファイルをドロップして追加します。ダブルクリックで再生します"));
    Label1->setAccessibleDescription(statusName);
    // Before anything asks for Label1's interface: the cache owns it from here on.
    QAccessible::registerAccessibleInterface(new StatusAccessible(Label1));

    Label1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Command1, List1);
    setTabOrder(List1, Command2);
    setTabOrder(Command2, Command3);

    connect(List1, &PlaylistBox::filesDropped, this,
            qOverload<const QList<MediaPath> &>(&Form1::List1_OLEDragDrop));
    connect(List1, &PlaylistBox::listDoubleClicked, this, &Form1::List1_DblClick);
    connect(m_scan, &FolderScan::found, this, &Form1::takeFound);
    connect(m_scan, &FolderScan::dropEnded, this, &Form1::scanDropEnded);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
}

Form1::~Form1() = default;

Form2 &Form1::player() {
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(*this, m_makeComponent);
        // What plays next follows the entries and the selection, during a run too.
        Form2 *form2 = m_form2.get();
        const QAbstractItemModel *entries = List1->model();
        connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, form2,
                &Form2::playlistChanged);
        connect(entries, &QAbstractItemModel::rowsInserted, form2, &Form2::playlistChanged);
        connect(entries, &QAbstractItemModel::rowsRemoved, form2, &Form2::playlistChanged);
        connect(entries, &QAbstractItemModel::modelReset, form2, &Form2::playlistChanged);
        Q_EMIT playerMade(*form2);
    }
    return *m_form2;
}

void Form1::Saisei() {
    const QListWidgetItem *selected = List1->item(selectedPosition());
    if (selected == nullptr) {
        // Nothing to hand over: no playback would ever end to re-enable "リストクリア".
        Label1->setText(QStringLiteral("選択してください"));
        return;
    }
    Command2->setEnabled(false);
    player().show();
    Label1->setText(selected->text() + QStringLiteral("を再生中"));
    player().ActiveMovie1().setFileName(List1->pathOf(selectedPosition()));
}

void Form1::List1_OLEDragDrop(const QStringList &Data) {
    // Text paths are their own bytes (UTF-8): the strings themselves become the entries, shared
    // rather than copied, which a list of 32767 names feels.
    if (!m_scan->isBusy()) {
        m_leftOut = 0;
    }
    List1->addTexts(Data.first(takeDrop(Data.size())));
}

void Form1::List1_OLEDragDrop(const QList<MediaPath> &Data) {
    const bool scanning = m_scan->isBusy();
    if (!scanning) {
        m_leftOut = 0;
    }
    if (scanning || m_scan->needsScan(Data)) {
        // Folders are read off this thread; the list fills as their files are found, and a drop
        // made meanwhile waits its turn.
        m_scan->add(Data);
        return;
    }
    List1->addPaths(Data.first(takeDrop(Data.size())));
}

void Form1::takeFound(const QList<MediaPath> &paths) {
    List1->addPaths(paths.first(takeDrop(paths.size())));
}

void Form1::scanDropEnded(bool foldersGaveNothing) {
    if (foldersGaveNothing) {
        Label1->setText(nothingToPlay);
    }
}

qsizetype Form1::takeDrop(qsizetype offered) {
    const qsizetype taken = std::min<qsizetype>(maxEntries - List1->count(), offered);
    qCDebug(lcDesktop) << "drop of" << offered << "files," << taken << "taken";
    if (taken > 0) {
        preparePlayer();
    }
    if (taken < offered) {
        // The list cannot hold more than 32767 names: keep what fits and say what was left out
        // (of a folder's scan, all that was left out so far).
        m_leftOut += offered - taken;
        Label1->setText(QStringLiteral("上限の %1 件を超えるため %2 件を追加できませんでした")
                            .arg(maxEntries)
                            .arg(m_leftOut));
    }
    return taken;
}

void Form1::preparePlayer() {
    // Making the player window and starting the engine, and setting up the engine's video
    // chain for a first picture (some 10 ms of the first frame), are done ahead, hidden, once
    // there is something to play, while the user goes on to choose, rather than at the first
    // play; a moment after the drop, so the names show first.
    QTimer::singleShot(prepareDelay, this, [this] {
        if (!m_preparation || m_form2) {
            makePlayerReady();
            return;
        }
        m_preparation([self = QPointer<Form1>(this)] {
            if (self) {
                self->makePlayerReady();
            }
        });
    });
}

void Form1::makePlayerReady() {
    qCDebug(lcDesktop) << "player made ready ahead";
    player().ActiveMovie1().prepareFirstPicture();
}

void Form1::List1_DblClick() {
    Saisei();
}

void Form1::Command1_Click() {
    const std::int16_t p = selectedPosition();
    if (p == -1) {
        Label1->setText(QStringLiteral("選択してください"));
        return;
    }
    const QString caption = Command1->text();
    if (caption == captionRun) {
        Command1->setText(captionStop);
        player().Rop_Data(entryCount());
        Saisei();
    } else if (caption == captionStop) {
        stopRun();
    }
}

void Form1::stopRun() {
    Command1->setText(captionRun);
    player().Rop_Data(1);
    player().stop();
}

void Form1::Command2_Click() {
    m_scan->cancel(); // nothing more of the folders being read
    List1->clear();
}

void Form1::Command3_Click() {
    const QString caption = Command3->text();
    if (caption == captionFullScreen) {
        Command3->setText(captionDefaultSize);
        MediaComponent &component = player().ActiveMovie1();
        component.setFullScreenMode(true);
        component.pause();
        component.run();
    } else if (caption == captionDefaultSize) {
        Command3->setText(captionFullScreen);
        player().ActiveMovie1().setFullScreenMode(false);
    }
}

void Form1::closeEvent(QCloseEvent *event) {
    event->accept();
    Form_Unload();
}

void Form1::Form_Unload() {
    // Ends the program at once: the player window, the playback and any folder's scan go with
    // it.
    m_scan->cancel();
    if (m_form2) {
        m_form2->hide();
    }
    QCoreApplication::quit();
}

std::int16_t Form1::selectedPosition() const {
    // The selection, not the current item: assistive tools select entries without moving the
    // current one, and the user's clicks keep the two together.
    const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? std::int16_t{-1} : int16::narrow(selected.first().row());
}

void Form1::setSelectedPosition(std::int16_t position) {
    List1->setCurrentRow(position);
    if (position < 0) {
        List1->clearSelection();
    }
}

std::int16_t Form1::entryCount() const {
    return int16::narrow(List1->count());
}

MediaPath Form1::entryPath(std::int16_t position) const {
    return List1->pathOf(position);
}

void Form1::setStatusText(const QString &text) {
    Label1->setText(text);
}

void Form1::setClearEnabled(bool enabled) {
    Command2->setEnabled(enabled);
}

void Form1::showRunEnded() {
    Command1->setText(captionRun);
}

bool Form1::runOpen() const {
    return Command1->text() == captionStop;
}
