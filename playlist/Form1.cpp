#include "playlist/Form1.h"

#include "base/Int16.h"
#include "base/Logging.h"
#include "component/MediaComponent.h"
#include "playlist/FolderScan.h"
#include "playlist/PlaylistBox.h"
#include "playlist/PlaylistMenu.h"
#include "playlist/PlaylistTally.h"
#include "playlist/StatusAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <iterator>
#include <utility>

namespace {
// The layout is designed in twips, 15 to a logical pixel.
constexpr QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

const QString captionRun = QStringLiteral("連続再生");
const QString captionStop = QStringLiteral("停止");
const QString captionFullScreen = QStringLiteral("フルスクリーン");
const QString captionDefaultSize = QStringLiteral("デフォルトサイズ");
} // namespace

const QString Form1::nothingToPlay = QStringLiteral("再生できるファイルがありません");
const QString Form1::notTaken =
    QStringLiteral("ローカルのファイルとして見つからないため %1 件を追加できませんでした");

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
    m_scan = new FolderScan([this] { return maxEntries - List1->count(); }, this);
    m_menu = new PlaylistMenu(*List1);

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
        QStringLiteral("ファイルをドロップして追加します。ダブルクリックで再生します。"
                       "Delete キーで削除、Ctrl+上下キーで移動します"));
    Label1->setAccessibleDescription(StatusAccessible::statusName);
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
    connect(List1, &PlaylistBox::contextMenuAsked, m_menu, &PlaylistMenu::popup);
    connect(m_menu, &PlaylistMenu::removeAsked, this,
            [this](int row) { removeEntry(int16::narrow(row)); });
    connect(m_menu, &PlaylistMenu::moveAsked, this,
            [this](int row, int step) { moveEntry(int16::narrow(row), step); });
    connect(m_menu, &PlaylistMenu::repeatChosen, this, &Form1::setRepeatMode);
    connect(m_menu, &PlaylistMenu::shuffleChosen, this, &Form1::setShuffled);
    // Entries removed while a playlist is read make room for more of it.
    connect(List1->model(), &QAbstractItemModel::rowsRemoved, m_scan, &FolderScan::roomGrew);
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
        connect(entries, &QAbstractItemModel::rowsMoved, form2, &Form2::playlistChanged);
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
    player().entryPut(entryId(selectedPosition()));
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
    addNames(Data, Arrival::Dropped);
}

void Form1::addNames(const QList<MediaPath> &names, Arrival arrival) {
    if (!m_scan->isBusy()) {
        m_leftOut = 0;
    }
    QList<MediaPath> local;
    local.reserve(names.size());
    std::copy_if(names.begin(), names.end(), std::back_inserter(local),
                 [](const MediaPath &path) { return !path.isEmpty(); });
    const qsizetype notLocal = names.size() - local.size();
    if (arrival == Arrival::Opened) {
        // Every name is looked up, off this thread: an open may name tens of thousands.
        m_arrivals.push_back({true, notLocal});
        m_scan->add(local, FolderScan::Missing::LeftOut);
    } else if (m_scan->isBusy() || m_scan->needsScan(local)) {
        // Folders are read off this thread; the list fills as their files are found, and a drop
        // made meanwhile waits its turn.
        m_arrivals.push_back({false, notLocal});
        m_scan->add(local);
    } else {
        List1->addPaths(local.first(takeDrop(local.size())));
        if (notLocal > 0) {
            Label1->setText(notTaken.arg(notLocal));
        }
    }
}

void Form1::takeFound(const QList<MediaPath> &paths) {
    const int first = List1->count();
    const qsizetype taken = takeDrop(paths.size());
    List1->addPaths(paths.first(taken));
    if (taken > 0 && !m_arrivals.empty() && std::exchange(m_arrivals.front().playFirst, false)) {
        playRow(first);
    }
}

void Form1::scanDropEnded(bool gaveNothing, const PlaylistTally &playlists, qsizetype missing) {
    const qsizetype left = m_arrivals.empty() ? missing : m_arrivals.front().notLocal + missing;
    if (!m_arrivals.empty()) {
        m_arrivals.pop_front();
    }
    // Said last, over the name of what plays: the player window shows that, and this would be
    // lost otherwise.
    if (playlists.cutShort) {
        // Read no further than the list's room: the rest of a huge playlist was never counted.
        Label1->setText(
            m_leftOut > 0
                ? QStringLiteral(
                      "上限の %1 件を超えるため %2 件とプレイリストの残りを追加できませんでした")
                      .arg(maxEntries)
                      .arg(m_leftOut)
                : QStringLiteral(
                      "上限の %1 件を超えるため、プレイリストの残りを追加できませんでした")
                      .arg(maxEntries));
    } else if (m_leftOut > 0) {
        // The limit's message, with its count, stands.
    } else if (left > 0 || !playlists.isEmpty()) {
        QStringList said;
        if (left > 0) {
            said.append(notTaken.arg(left));
        }
        if (!playlists.isEmpty()) {
            said.append(playlists.message());
        }
        Label1->setText(said.join(QStringLiteral("。")));
    } else if (gaveNothing) {
        Label1->setText(nothingToPlay);
    }
}

void Form1::playRow(int row) {
    // As a double-click on it: a run under way goes on from there.
    setSelectedPosition(int16::narrow(row));
    Saisei();
    // Opened from elsewhere (a file manager in front): the picture comes to the front too.
    if (m_form2 && m_form2->isVisible()) {
        m_form2->raise();
        m_form2->activateWindow();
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
    m_arrivals.clear();
    List1->clear();
    if (m_form2) {
        m_form2->entriesCleared();
    }
}

void Form1::removeEntry(std::int16_t position) {
    const EntryId id = entryId(position);
    if (id == 0) {
        return;
    }
    const std::int16_t selected = selectedPosition();
    List1->removeEntry(position);
    const bool wasSelected = position == selected;
    if (wasSelected) {
        // As list boxes do: the entry that took its place, else the one before.
        setSelectedPosition(position < entryCount() ? position : int16::sub(position, 1));
    }
    if (m_form2) {
        m_form2->entryRemoved(id, position, wasSelected);
    }
}

void Form1::moveEntry(std::int16_t position, int step) {
    const int to = position + step;
    if (entryId(position) != 0 && to >= 0 && to < entryCount()) {
        List1->moveEntry(position, to);
    }
}

void Form1::setRepeatMode(RepeatMode mode) {
    if (mode == m_repeat) {
        return;
    }
    m_repeat = mode;
    announceModes();
}

void Form1::setShuffled(bool shuffled) {
    if (shuffled == m_shuffled) {
        return;
    }
    m_shuffled = shuffled;
    announceModes();
}

void Form1::announceModes() {
    m_menu->showModes(m_repeat, m_shuffled);
    if (m_form2) {
        m_form2->modesChanged();
    }
    Q_EMIT modesChanged();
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
    m_arrivals.clear();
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

PlaylistControl::EntryId Form1::entryId(std::int16_t position) const {
    // The item itself: a move keeps it, and one removed is deleted, so its address names it
    // alone while it is in the list.
    return reinterpret_cast<quintptr>(List1->item(position));
}

std::int16_t Form1::positionOf(EntryId id) const {
    // Compared, never followed: an entry removed is no longer there to be read.
    for (int row = 0; row < List1->count(); ++row) {
        if (reinterpret_cast<quintptr>(List1->item(row)) == id) {
            return int16::narrow(row);
        }
    }
    return -1;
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
