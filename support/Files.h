#pragma once
// Paths, folders and whole-file input and output. Paths are UTF-8 with '/' separators and
// may be as long as the system allows. Failures write the GENE diagnostics and report 0; no
// function throws. Any thread: these functions keep no shared state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace benirama {

// The buffer size the MIDI reader uses; a read that fills it exactly is taken as too large.
constexpr int32_t kLargeReadLimit = 983040;

// folder + "/" + name; no '/' is added when folder already ends in one or is empty.
std::string JoinPath(std::string_view folder, std::string_view name);

// Folder of the running executable (from /proc/self/exe), cut at the first "/Release".
std::string GetProgramFolder();
// The same rule applied to a given executable path.
std::string ProgramFolderOf(std::string_view executablePath);

// $XDG_CONFIG_HOME (default $HOME/.config) + "/" + name, created with missing parents.
std::string GetSettingsFolder(std::string_view name);

// Creates every folder along path; folders that exist already are fine. Returns 1 when path
// is a folder afterwards, else 0.
int CreateFolderPath(std::string_view path);

// The part of path before its last '/' ("/" for a path directly under the root); the current
// folder when there is no '/' (GENE 0100000C and "" when that cannot be had).
std::string GetParentFolder(std::string_view path);

// Cuts path at its last '.', wherever it stands.
void StripExtension(std::string& path);

int PathExists(const std::string& path);
int CanOpenFile(const std::string& path);
// Size in bytes; 0 for a folder or a missing path. Files of 4 GiB or more: GENE 0100000D and
// the low 32 bits.
int32_t GetFileSizeOf(const std::string& path);

// kDurable: the new bytes are on disk before the call returns, so even a power cut leaves
// either the old or the new file. kFast: still atomic for the program (a crash or a full disk
// never leaves a half-written file), but the system may hold the bytes a while; for files the
// program can make again, such as the MIDI file written before each playback.
enum class FileSync { kDurable, kFast };

// Replaces the file at path with size bytes of data atomically: the bytes go to a temporary
// file in the same folder, are flushed and renamed over path, so a failure at any point leaves
// the previous file as it was. Returns 1 on success; on failure writes " file_name=" + path and
// GENE 01000007 with the path and returns 0.
int WriteWholeFile(const std::string& path, const void* data, size_t size,
                   FileSync sync = FileSync::kDurable);

// Reads at most maximum bytes from the start of the file; count is what was read. A read of
// exactly kLargeReadLimit bytes with that maximum reports the file as too large (GENE
// 0100000A and a message to the user). Returns 0 when the file cannot be opened.
int ReadFileUpTo(const std::string& path, void* buffer, int32_t& count, int32_t maximum);

// Tries to read exactly size bytes from the start. Fewer bytes: GENE 0100000A and a message
// to the user, still 1. Returns 0 when the file cannot be opened.
int ReadFileExact(const std::string& path, void* buffer, int32_t size);

// Zero-filled block; GENE 01000002 and null when memory runs out. Free with FreeBlock.
void* AllocZeroed(size_t bytes);
void FreeBlock(void* block);

}  // namespace benirama
