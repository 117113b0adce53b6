#pragma once

#include "player/Form2.h"
#include "sequencing/PlaylistControl.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class FolderScan;
class PlaylistBox;

// The main window: the play list, the status label and the three buttons.
class Form1 : public QWidget, public PlaylistControl {
    Q_OBJECT
public:
    static constexpr int maxEntries = 32767;
    // From a drop that gives the list something to play to the player window made, hidden.
    static constexpr std::chrono::milliseconds prepareDelay{50};
    // Label1 after a drop of folders that hold no audio or video file.
    static const QString nothingToPlay;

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
    void setStatusText(const QString &text) override;
    void setClearEnabled(bool enabled) override;
    void showRunEnded() override;

    // A run is going: the run button offers to stop it.
    bool runOpen() const;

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

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();
    // How many of the names offered by a drop (or a part of one) the list takes; says why the
    // rest were left out.
    qsizetype takeDrop(qsizetype offered);
    void takeFound(const QList<MediaPath> &paths);
    void scanDropEnded(bool foldersGaveNothing);
    void preparePlayer();
    void makePlayerReady();

    Form2::ComponentFactory m_makeComponent;
    PlayerPreparation m_preparation;
    std::unique_ptr<Form2> m_form2;
    FolderScan *m_scan = nullptr;
    qsizetype m_leftOut = 0; // of the drops since the list last had room for all
};
