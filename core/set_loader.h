// Makes another data set ready to play on a thread of its own, so that the
// set being played goes on sounding and the window goes on answering while
// the new one is read, analysed and synthesised: the same start-up work a
// launch with that set does (startEngine, then a pass with the controls'
// band and peak width), without the peak table.
//
// The latest request wins: a request not yet begun is replaced by a newer
// one, and the result of one overtaken, while it ran or while it waited to
// be taken, is thrown away, never handed out. The loader's own thread
// throws it away, outside its lock: an engine's end joins its workers and
// frees its plans, which the asking thread (the window's) must not wait for.
#pragma once

#include "data/data_roots.h"
#include "data/data_set.h"
#include "engine/engine.h"
#include "shipped_weights.h"
#include "universe_emulators.h"
#include "universe_point.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace skyhum::core
{
// What a sender who is not the user is told for a folder outside the roots,
// whether or not it exists, so that the answer says nothing of the machine;
// for a folder inside them that does not exist; and for no folder at all.
constexpr const char* notAllowedText = "not an allowed data folder";
constexpr const char* noSuchFolderText = "no such folder";
constexpr const char* noFolderText = "no data folder given";
constexpr const char* relativePathText = "a relative path: send an absolute one, or a shipped set's name";

struct SetRequest
{
    // A folder, or the name of a shipped set (see data::dataSetFolder); or,
    // with `describesUniverse`, a universe's text for the emulator to
    // compute.
    std::string argument;
    // For a request from the remote control: the only folders it may read
    // from, the set's folder and every file its manifest names. None: the
    // user chose the set, and its manifest may name files anywhere.
    std::optional<data::DataRoots> roots;
    // The pass to make after the start-up work.
    engine::SynthesisSettings settings;
    bool describesUniverse = false;
};

struct LoadedSet
{
    std::uint64_t request = 0;
    SetRequest asked;
    // The folder the request came to; empty when it named none.
    std::filesystem::path folder;
    // Either a set with its started engine...
    data::DataSet set;
    std::unique_ptr<engine::Engine> engine;
    // ...or why the set cannot be played.
    std::optional<data::DataSetError> error;
    // The universe the set was computed from, when the request was one
    // universe (no axes): the program plays it with its knobs out.
    std::optional<UniversePoint> universePoint;
};

// The folder a remote request for `argument` may load: an absolute path to
// an existing folder inside the roots, or a shipped set by name, never a
// path read against the working folder. Throws DataSetError before
// anything is read: noFolderText for an empty argument, "no shipped set
// named NAME" for a name without '/' that is no shipped set's,
// relativePathText for any other path that is not absolute,
// notAllowedText for one outside the roots and noSuchFolderText for one
// inside them that is no folder.
std::filesystem::path remoteSetFolder(const std::string& argument, const data::DataRoots& roots);

// A refusal as a remote sender is told it: the file relative to the set's
// `folder`, the line, and the kind of fault, never anything the file holds.
std::string remoteErrorText(const data::DataSetError& error, const std::filesystem::path& folder);

class SetLoader
{
public:
    // `wake` is called on the loader's thread when a result is ready; it
    // must lead to take() on the thread that asks. `weights` are what a
    // universe is computed with; they must outlive the loader. `dropped`,
    // for tests, is called on the loader's thread each time it has
    // destroyed a result that will never be handed out, outside its lock.
    SetLoader(std::function<void()> wake, ShippedWeights& weights, std::function<void()> dropped = {});
    // Waits for a load under way to end (an engine cannot be stopped half
    // way) and drops what waits, on the loader's thread.
    ~SetLoader();
    SetLoader(const SetLoader&) = delete;
    SetLoader& operator=(const SetLoader&) = delete;

    // Asks for a set; returns the request's number.
    std::uint64_t load(SetRequest request);
    // The result of the latest request, once it is ready; nothing before,
    // and nothing for a request a newer one has overtaken.
    std::optional<LoadedSet> take();

private:
    void run();
    LoadedSet make(std::uint64_t number, SetRequest request);
    // The loader's thread, outside the lock: `result`, if any, goes.
    void drop(std::optional<LoadedSet>& result);
    data::DataSet computed(const std::string& text, std::optional<UniversePoint>& universePoint);

    std::function<void()> wake_;
    std::function<void()> dropped_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::optional<SetRequest> waiting_;
    std::uint64_t latest_ = 0;
    // The latest result made; overtaken when latest_ has moved on, and then
    // dropped by the loader's thread as it takes the next request.
    std::optional<LoadedSet> done_;
    bool stopping_ = false;
    // Where startEngine's first, silent blend goes; the loader's alone.
    std::unique_ptr<engine::PlayedLoop> scratch_;
    // Each box's emulator made at the first universe of it asked for, so
    // that a program that never asks for one never reads its weights.
    UniverseEmulators emulators_;
    std::thread thread_; // last: starts once everything above exists
};
} // namespace skyhum::core
