#pragma once

#include "sequencing/PlaybackSequencer.h"
#include "sequencing/PlaylistControl.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class MediaComponent;

// The small player window: hosts the media component, fits itself to it on every state
// report and whenever the component's size changes, and carries the sequencing of playback
// along the list.
class Form2 : public QWidget {
    Q_OBJECT
public:
    using ComponentFactory = std::function<MediaComponent *(QWidget *parent)>;

    Form2(PlaylistControl &playlist, const ComponentFactory &makeComponent);

    MediaComponent &ActiveMovie1() const { return *m_ActiveMovie1; }
    void Rop_Data(std::int16_t RopCount);
    // Stops the component; the run closes on the report of the end, or at once if none follows.
    void stop();
    const PlaybackSequencer &sequencer() const { return m_sequencer; }
    // The list's entries or its selection changed: what plays next may have changed too.
    void playlistChanged() { offerUpcoming(); }
    // What the playlist window tells the sequencing of the entries and the run's modes.
    void entryPut(PlaylistControl::EntryId id) { m_sequencer.entryPut(id); }
    void entryRemoved(PlaylistControl::EntryId id, std::int16_t position, bool wasSelected);
    void entriesCleared() { m_sequencer.entriesCleared(); }
    void modesChanged();
    // A character from the desktop's media controls: handled exactly as one typed in the
    // component, arming included.
    void typeKey(std::int16_t KeyAscii) { ActiveMovie1_KeyPress(KeyAscii); }

    // Client size before the first report: 4020 x 435 twips.
    static constexpr QSize designClientSize{268, 29};

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ActiveMovie1_StateChange(std::int32_t oldState, std::int32_t newState);
    void ActiveMovie1_KeyPress(std::int16_t KeyAscii);
    void offerUpcoming();
    void fitToComponent();
    void keepOnScreen();

    PlaylistControl &m_playlist;
    MediaComponent *m_ActiveMovie1 = nullptr;
    PlaybackSequencer m_sequencer;
};
