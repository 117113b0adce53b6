#pragma once

#include "player/Form2.h"
#include "sequencing/PlaylistControl.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class FolderScan;
class PlaylistBox;
class PlaylistMenu;
struct PlaylistTally;

// The main window: the play list, the status label and the three buttons.
class Form1 : public QWidget, public PlaylistControl {
    Q_OBJECT
public:
    static constexpr int maxEntries = 32767;
    // From a drop that gives the list something to play to the player window made, hidden.
    static constexpr std::chrono::milliseconds prepareDelay{50};
    // Label1 after a drop of folders or playlists that hold no audio or video file.
    static const QString nothingToPlay;
    // Label1 after an open of names that are not local files or name nothing; %1 is how many.
    static const QString notTaken;

    // How names reached the list.
    enum class Arrival {
        // Dropped on the list: each name is taken whatever it is.
        Dropped,
        // Opened by the desktop (a file manager's Open, the default player): a name that names
        // no file or folder is left out, and the first entry the open adds plays as a
        // double-click on it would.
        Opened,
    };

    // Readies what the player needs (the engine's module, loaded off this thread) before the
    // player is made ahead after a drop, then calls back on this thread. Without it the player
    // is made a moment after the drop.
    using PlayerPreparation = std::function<void(std::function<void()> done)>;

    explicit Form1(Form2::ComponentFactory makeComponent, QWidget *parent = nullptr);
    ~Form1() override;

    void setPlayerPreparation(PlayerPreparation prepare) { m_preparation = std::move(prepare); }

    // Plays the selected entry.
    void Saisei() override;
    void stopRun() override;

    // The player window, made on first use or soon after the first drop.
    Form2 &player();
    bool hasPlayer() const { return m_form2 != nullptr; }

    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    PlaylistBox *List1 = nullptr;
    QLabel *Label1 = nullptr;

    // PlaylistControl
    std::int16_t selectedPosition() const override;
    void setSelectedPosition(std::int16_t position) override;
    std::int16_t entryCount() const override;
    MediaPath entryPath(std::int16_t position) const override;
    EntryId entryId(std::int16_t position) const override;
    std::int16_t positionOf(EntryId id) const override;
    RepeatMode repeatMode() const override { return m_repeat; }
    bool shuffled() const override { return m_shuffled; }
    void setStatusText(const QString &text) override;
    void setClearEnabled(bool enabled) override;
    void showRunEnded() override;

    // A run is going: the run button offers to stop it.
    bool runOpen() const;

    // The list as the person shapes it: an entry removed (never its file), or moved one place
    // up (-1) or down (1).
    void removeEntry(std::int16_t position);
    void moveEntry(std::int16_t position, int step);
    void setRepeatMode(RepeatMode mode);
    void setShuffled(bool shuffled);
    PlaylistMenu &listMenu() const { return *m_menu; }
    // The one way into the list, for every source of names: a drop, the desktop's open, a
    // playlist's entries. In the order given; a folder stands for the media files in it and
    // below it (FolderScan); an empty path, a name that could not be read as a local file, is
    // left out and counted; at most 32767 entries, and Label1 says what was left out.
    void addNames(const QList<MediaPath> &names, Arrival arrival);

    void List1_OLEDragDrop(const QList<MediaPath> &Data);
    // Paths given as text (the command line, tests).
    void List1_OLEDragDrop(const QStringList &Data);
    void List1_DblClick();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

Q_SIGNALS:
    // The player window has just been made (for the desktop integration, which follows its
    // component).
    void playerMade(Form2 &player);
    // The repeat or the shuffle changed.
    void modesChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();
    // How many of the names offered by a drop (or a part of one) the list takes; says why the
    // rest were left out.
    qsizetype takeDrop(qsizetype offered);
    void takeFound(const QList<MediaPath> &paths);
    void scanDropEnded(bool gaveNothing, const PlaylistTally &playlists, qsizetype missing);
    void playRow(int row);
    // Repeat or shuffle changed: the menu, the run and the desktop hear of it.
    void announceModes();
    void preparePlayer();
    void makePlayerReady();

    Form2::ComponentFactory m_makeComponent;
    PlayerPreparation m_preparation;
    std::unique_ptr<Form2> m_form2;
    FolderScan *m_scan = nullptr;
    PlaylistMenu *m_menu = nullptr;
    RepeatMode m_repeat = RepeatMode::None; // nothing is kept from one start to the next
    bool m_shuffled = false;
    qsizetype m_leftOut = 0; // of the drops since the list last had room for all
    // One for each arrival handed to the scan, in its order: what its first entry does, and how
    // many of its names were not local files.
    struct Arriving {
        bool playFirst = false;
        qsizetype notLocal = 0;
    };
    std::deque<Arriving> m_arrivals;
};
