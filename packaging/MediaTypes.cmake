# The audio and video types the program offers to open, and the playlists that name them, by the
# shared MIME database's names and the aliases file managers send: the one list, written into the
# desktop entry, the AppStream file and the program's MPRIS SupportedMimeTypes. An .m3u or .m3u8
# is audio/x-mpegurl, or application/vnd.apple.mpegurl when its first lines are a stream's (the
# same extensions); a .pls is audio/x-scpls.
set(VARNOPI_MEDIA_TYPES
    video/mp4 video/x-m4v video/x-matroska video/webm video/quicktime video/x-msvideo video/avi
    video/msvideo video/mpeg video/x-mpeg video/mp2t video/ogg video/x-ogm+ogg video/x-theora+ogg
    video/x-flv video/x-ms-wmv video/3gpp video/3gpp2 video/dv
    audio/mpeg audio/mp3 audio/x-mp3 audio/mp2 audio/flac audio/x-flac audio/ogg audio/x-ogg
    audio/x-vorbis+ogg audio/vorbis audio/x-flac+ogg audio/opus audio/x-opus+ogg audio/x-speex
    audio/mp4 audio/m4a audio/x-m4a audio/x-wav audio/wav audio/vnd.wave audio/aac audio/x-aac
    audio/ac3 audio/x-aiff audio/x-ms-wma audio/x-matroska audio/webm audio/x-ape
    audio/x-wavpack audio/x-musepack audio/AMR audio/x-tta
    audio/x-mpegurl audio/mpegurl audio/x-m3u audio/m3u application/m3u audio/x-mp3-playlist
    application/vnd.apple.mpegurl application/x-mpegurl audio/x-scpls audio/scpls application/pls)
