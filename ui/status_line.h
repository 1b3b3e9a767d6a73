// What the status line under Play and Stop says, on the panel and in the
// universe view alike: "loading data files...", then "ready, push play ->",
// or in its place a warning about the set, a refused set, or "no audio
// output" (until the next Play that works), the longer ones in full in the
// tooltip. Plain C++, so that both views say the same words.
#pragma once

#include <string>

namespace skyhum::ui
{
class StatusLine
{
public:
    void loading() { text_ = loadingText; }
    // A warning's or a refusal's words went with the set they were about.
    void ready()
    {
        text_ = readyText;
        tooltip_.clear();
    }
    void warning(const std::string& warning)
    {
        text_ = "warning: " + warning;
        tooltip_ = warning;
    }
    void noAudioOutput() { text_ = noAudioOutputText; }
    void refused(const std::string& message) { text_ = tooltip_ = message; }
    // A failed start is shown where the user looks; the next Play that
    // works restores the usual text.
    void playStarted(bool started)
    {
        if (!started)
            text_ = noAudioOutputText;
        else if (text_ == noAudioOutputText)
            text_ = readyText;
    }

    const std::string& text() const { return text_; }
    const std::string& tooltip() const { return tooltip_; }

private:
    static constexpr const char* loadingText = "loading data files...";
    static constexpr const char* readyText = "ready, push play ->";
    static constexpr const char* noAudioOutputText = "no audio output";

    std::string text_;
    std::string tooltip_;
};
} // namespace skyhum::ui
