// The loader thread and the rules for a remote request's folder.
#include "set_loader.h"

#include "computed_set.h"
#include "universe_description.h"
#include "startup.h"

#include "data/printable_text.h"
#include "data/shipped_sets.h"

#include <system_error>
#include <utility>

namespace skyhum::core
{
std::filesystem::path remoteSetFolder(const std::string& argument, const data::DataRoots& roots)
{
    // What the sender is told, and, for the user's stderr, which request.
    const auto refuse = [&argument](const std::string& reason) {
        return data::DataSetError(data::printableText(argument + ": " + reason), {}, 0, data::printableText(reason));
    };
    if (argument.empty())
        throw data::DataSetError(noFolderText, {}, 0, noFolderText);
    // A sender does not know the program's working folder (under systemd,
    // the home folder), so nothing it sends is read against it: a name is a
    // shipped set's, whatever folder of that name lies there.
    if (argument.find('/') == std::string::npos)
    {
        for (const data::ShippedSet& set : data::shippedSets())
            if (set.name == argument)
                return set.folder;
        throw refuse("no shipped set named " + argument + " (shipped: " + data::shippedSetNames() + ")");
    }
    if (!std::filesystem::path(argument).is_absolute())
        throw refuse(relativePathText);
    // Only inside the roots may a sender learn whether a path exists.
    if (!roots.holds(argument))
        throw refuse(notAllowedText);
    std::error_code error;
    if (!std::filesystem::is_directory(argument, error))
        throw refuse(noSuchFolderText);
    return argument;
}

std::string remoteErrorText(const data::DataSetError& error, const std::filesystem::path& folder)
{
    if (error.file().empty())
        return error.kind();
    std::string file = error.file().lexically_relative(folder).string();
    if (file.empty())
        file = error.file().filename().string();
    const std::string line = error.line() > 0 ? ":" + std::to_string(error.line()) : "";
    return data::printableText(file + line + ": " + error.kind());
}

SetLoader::SetLoader(std::function<void()> wake, ShippedWeights& weights, std::function<void()> dropped)
    : wake_(std::move(wake)),
      dropped_(std::move(dropped)),
      scratch_(std::make_unique<engine::PlayedLoop>()),
      emulators_(weights),
      thread_([this] { run(); })
{
}

SetLoader::~SetLoader()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.reset();
    }
    work_.notify_one();
    thread_.join();
}

std::uint64_t SetLoader::load(SetRequest request)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = std::move(request);
        number = ++latest_;
        // What was done for an older request will never play; the loader's
        // thread drops it as it takes this request.
    }
    work_.notify_one();
    return number;
}

std::optional<LoadedSet> SetLoader::take()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<LoadedSet> result;
    if (done_ && done_->request == latest_)
        result.swap(done_);
    return result;
}

void SetLoader::run()
{
    for (;;)
    {
        SetRequest request;
        std::uint64_t number = 0;
        // A result not taken before a newer request came (or before the end).
        std::optional<LoadedSet> overtaken;
        bool stopping = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
            overtaken.swap(done_);
            stopping = stopping_;
            if (!stopping)
            {
                request = std::move(*waiting_);
                waiting_.reset();
                number = latest_;
            }
        }
        drop(overtaken);
        if (stopping)
            return;
        std::optional<LoadedSet> result = make(number, std::move(request));
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Overtaken meanwhile: the newer request is waiting or done.
            if (result->request == latest_)
                done_.swap(result);
        }
        if (result)
            drop(result);
        else
            wake_();
    }
}

void SetLoader::drop(std::optional<LoadedSet>& result)
{
    if (!result)
        return;
    result.reset();
    if (dropped_)
        dropped_();
}

// A description that cannot be computed is refused as a set that cannot be
// played is; its line holds nothing but what the sender wrote and the box.
data::DataSet SetLoader::computed(const std::string& text, std::optional<UniversePoint>& universePoint)
{
    try
    {
        ComputedUniverse computed = computeUniverse(text, emulators_);
        universePoint = computed.universePoint;
        return std::move(computed.set);
    }
    catch (const UniverseError& error)
    {
        const std::string line = data::printableText(error.what());
        throw data::DataSetError(line, {}, 0, line);
    }
    catch (const emulator::WeightsError& error)
    {
        throw data::DataSetError(error.what(), {}, 0, "the emulator's weights cannot be read");
    }
}

LoadedSet SetLoader::make(std::uint64_t number, SetRequest request)
{
    LoadedSet result;
    result.request = number;
    try
    {
        if (request.describesUniverse)
            result.set = computed(request.argument, result.universePoint);
        else if (request.roots)
        {
            const data::DataRoots& roots = *request.roots;
            result.folder = remoteSetFolder(request.argument, roots);
            result.set = data::loadDataSet(result.folder,
                                           [&roots](const std::filesystem::path& file) { return roots.open(file); });
        }
        else
        {
            result.folder = data::dataSetFolder(request.argument);
            result.set = data::loadDataSet(result.folder);
        }
        result.engine = std::make_unique<engine::Engine>(startEngine(result.set, *scratch_, nullptr));
        result.engine->synthesise(request.settings);
    }
    catch (const data::DataSetError& error)
    {
        result.error = error;
    }
    result.asked = std::move(request);
    return result;
}
} // namespace skyhum::core
