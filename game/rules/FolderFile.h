// FolderFile.h -- the game's own small text files in its folder (the high-score table, the kept
// game): read without trusting them, locked while one game changes them, replaced whole or not
// at all, and kept aside under a new name when what stands there is not one of ours.
//
// Beside the file at `path` live `path`.lock (the lock every writer takes), `path`.tmp (the new
// text while it is written) and the names a foreign file is kept under: `path`.bad, `path`.bad2,
// `path`.bad3 and so on.
#pragma once
#include <cstddef>

enum FolderFileState : int {
    FF_MISSING,  // no file, or an empty one
    FF_READ,     // read whole into the buffer
    FF_FOREIGN,  // a regular file that cannot be ours: unreadable, or longer than the buffer
    FF_OTHER     // something that is no regular file (a folder, a pipe)
};

// Reads the file at path into text (capacity bytes) and its length into len, never blocking on a
// pipe and never reading more than capacity + 1 bytes.
FolderFileState ReadFolderFile(const char* path, char* text, size_t capacity, size_t& len);

// Takes the lock beside path, waiting up to `tries` pauses of 10 ms for a game that holds it;
// returns its descriptor (closing it releases the lock), or -1 with errno (EWOULDBLOCK: held).
int LockFolderFile(const char* path, int tries);

// Keeps the file at path under the first free name of path.bad, path.bad2, ... and removes it
// from path; one line on standard error says that it is not `what` of this game ("a high-score
// table") and where it is kept. False with errno when it could not be kept.
bool KeepFolderFileAside(const char* path, const char* what);

// Writes text as the new file at path: the temporary file, flushed to the disk, then renamed over
// path, the folder flushed after; the file always holds the old text or the new. False with
// errno when the old file stays.
bool ReplaceFolderFile(const char* path, const char* text, size_t len);
