#pragma once

// The measurements, one function per group of rows; each measures both sides of its rows, so
// that `--only GROUP` prints their ratios. REP alternates which side goes first.
namespace bench {

struct Session;
class SoundServer;

// Start-up: start -> playlist window shown; peak RSS with the playlist window only.
void measureStartup(Session &session, int rep);
// A drop of 32767 names on the list (all repetitions in one go).
void measureDrop(Session &session);
// Peak RSS idle with both windows shown; then its wakeups and CPU per second, left alone.
void measureIdle(Session &session, int rep);
// A film paused: wakeups and CPU per second.
void measurePaused(Session &session, int rep);
// Double-click -> first frame, the player window made and open; peak RSS playing 320x240.
void measureFirstFrame(Session &session, int rep);
// A continuous run of 20 one-second files.
void measureRun(Session &session, int rep);
// Ten seconds of 1280x720: CPU and peak RSS.
void measurePlayback(Session &session, int rep);
// A run over tones of changing sample rates and channel counts, played to a private sound
// server's null sink and recorded: silence at the joins, sound lost or doubled.
void measureSound(Session &session, SoundServer &server, int rep);
// 32767 entries listed: memory, "リストクリア", a double-click on the first and on the last entry,
// a run across the last twenty.
void measureBigList(Session &session, int rep);
// Clips as large as the screen played full screen (1080p60, 2160p30), and 720p windows 1278
// and 1280 pixels wide: frames put up, CPU, the program's answer over the session bus.
void measureBigPicture(Session &session, int rep);

// A tree of 30,000 files in 3,000 folders dropped on the list: until all its media are listed,
// and the longest the interface did not answer meanwhile; mpv loading the same folder.
void measureFolder(Session &session);

} // namespace bench
