// The file named on the command line: options ignored, quotes removed, relative paths made
// absolute from the folder the program was started from.

#include <standalone/app/CommandLine.h>

#include <gtest/gtest.h>

using tessaroon::standalone::fileArgument;

TEST (CommandLine, findsTheFileAmongTheArguments)
{
    // Relative arguments are joined to this folder, with "..", resolved, so "../take.wav" gives
    // /home/someone/take.wav.
    const juce::File launchFolder ("/home/someone/music");

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        juce::String expected;
    };

    // Only one outer pair of matching quotes is removed. In "one pair only" the inner quotes stay,
    // so the argument no longer starts with a slash and is joined to the launch folder. An
    // argument that is empty once unquoted is skipped in favour of the next one.
    const Case cases[] {
        { "none", {}, "" },
        { "an option only", { "--verbose" }, "" },
        { "options before the file", { "-x", "--y=1", "/tmp/take.wav" }, "/tmp/take.wav" },
        { "the first file wins", { "/tmp/a.wav", "/tmp/b.wav" }, "/tmp/a.wav" },
        { "double quotes", { "\"/tmp/with space.wav\"" }, "/tmp/with space.wav" },
        { "single quotes", { "'/tmp/x.wav'" }, "/tmp/x.wav" },
        { "one pair only", { "\"\"/tmp/x.wav\"\"" }, "/home/someone/music/\"/tmp/x.wav\"" },
        { "an unmatched quote stays", { "\"/tmp/x.wav" }, "/home/someone/music/\"/tmp/x.wav" },
        { "empty quotes are no file", { "\"\"", "/tmp/x.wav" }, "/tmp/x.wav" },
        { "relative path", { "loops/take.wav" }, "/home/someone/music/loops/take.wav" },
        { "relative path upwards", { "../take.wav" }, "/home/someone/take.wav" },
        { "quoted relative path", { "\"my loop.wav\"" }, "/home/someone/music/my loop.wav" },
    };

    // c.what names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ (fileArgument (c.arguments, launchFolder), c.expected) << c.what;
}
