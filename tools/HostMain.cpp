// halvorine-host: loads the built plug-in the way a DAW does, for looking at it by hand.
#include "TestHost.h"
#include "WavIO.h"

#include <cstdio>

namespace
{
// Command results and the usage text go to standard output, while fail() writes to standard error,
// so a redirected listing stays free of error messages.
void print(const juce::String& text)
{
    std::printf("%s\n", text.toRawUTF8());
}

// Returns the process exit code, so a command can end with "return fail(...)" and main hands the 1
// on unchanged.
int fail(const juce::String& message)
{
    std::fprintf(stderr, "halvorine-host: %s\n", message.toRawUTF8());
    return 1;
}

void printUsage()
{
    print("usage: halvorine-host <command> [--plugin path/to/Halvorine.vst3] [options]\n"
          "  params                                  list the parameters as the host sees them\n"
          "  process --in a.wav --out b.wav [--rate hz] [--block n] [--bpm n] [--mono] [--state file]\n"
          "          [--set id=value ...]            run a WAV file through the plug-in (32-bit float out)\n"
          "  state-get --out file [--set id=value ...]  write the plug-in's state block\n"
          "  state-set --in file                     load a state block and list the resulting values\n"
          "A value is typed as in a DAW (\"Reverse\", \"250\", \"Off\"); prefix it with n: for a normalised value.");
}

// options is keyed by the option name without its dashes, and giving an option twice keeps the
// last value. settings keeps every --set in the order given, because that one may be repeated.
struct Arguments
{
    juce::String command;
    juce::StringPairArray options;
    juce::StringArray settings;
    bool mono = false;
};

// Checks only the shape of the command line. Whether the command exists and has the options it
// needs is decided in main, and an option no command reads is stored without complaint.
bool parseArguments(int argc, char** argv, Arguments& arguments, juce::String& error)
{
    if (argc < 2)
    {
        error = "no command";
        return false;
    }

    arguments.command = argv[1];

    for (int i = 2; i < argc; ++i)
    {
        const juce::String argument(argv[i]);

        if (argument == "--mono")
        {
            arguments.mono = true;
            continue;
        }

        // The second test catches an option at the very end with no value after it; it gets the
        // same message as a stray word.
        if (!argument.startsWith("--") || i + 1 >= argc)
        {
            error = "unexpected argument " + argument;
            return false;
        }

        // The increment consumes the value, so it is never looked at as an option itself. "--in
        // a.wav" ends up as options["in"] = "a.wav".
        const juce::String value(argv[++i]);

        if (argument == "--set")
            arguments.settings.add(value);
        else
            arguments.options.set(argument.substring(2), value);
    }

    return true;
}

// Works through the settings in order and stops at the first unknown parameter; those before it
// stay applied. When two settings name the same parameter, the later one wins.
bool applySettings(TestHost& host, const juce::StringArray& settings, juce::String& error)
{
    for (const auto& setting : settings)
    {
        // The split is at the first equals sign, so the value may contain more of them: "a=b=c"
        // gives the id "a" and the value "b=c".
        const auto id = setting.upToFirstOccurrenceOf("=", false, false).trim();
        const auto value = setting.fromFirstOccurrenceOf("=", false, false).trim();
        // "n:0.25" hands 0.25 straight to the parameter, while "0.25" alone goes through the
        // plug-in's own text conversion. Both calls return false only when the parameter is not
        // found; they do not judge the value.
        const auto applied = value.startsWith("n:") ? host.setNormalised(id, value.substring(2).getFloatValue())
                                                    : host.setText(id, value);

        if (!applied || id.isEmpty())
        {
            error = "unknown parameter in --set " + setting;
            return false;
        }
    }

    return true;
}

void listParameters(const TestHost& host)
{
    print("#  id                   host id     name                    default        range");

    for (const auto& info : host.parameters())
    {
        // The dash marks a parameter whose host ID matches none of the product's known IDs.
        const auto productId = info.productId.isNotEmpty() ? info.productId : juce::String("-");

        // The widths 3, 21, 12, 24 and 15 match the column starts in the heading above, so change
        // both together. A step count of 0x7fffffff, JUCE's default for a parameter without
        // definite steps, is left out.
        print(juce::String(info.index).paddedRight(' ', 3) + productId.paddedRight(' ', 21) +
              info.hostId.paddedRight(' ', 12) + info.name.paddedRight(' ', 24) +
              info.defaultText.paddedRight(' ', 15) + info.minText + " .. " + info.maxText +
              (info.numSteps < 0x7fffffff ? " (" + juce::String(info.numSteps) + " steps)" : juce::String()));
    }
}

// The order matters: the layout is set before preparing, then the state is loaded, then single
// settings go on top of it.
int runProcess(TestHost& host, const Arguments& arguments)
{
    WavIO::Audio input;
    juce::String error;

    // getChildFile resolves a relative path against the working directory and takes an absolute
    // one as it is.
    if (!WavIO::read(juce::File::getCurrentWorkingDirectory().getChildFile(arguments.options["in"]), input, error))
        return fail(error);

    // A mono file in the stereo layout fills only the first channel and render() leaves the second
    // silent; with --mono, only the first channel of a stereo file is used.
    const auto layout = arguments.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    if (!host.setLayout(layout, layout))
        return fail("the plug-in refused the layout");

    if (arguments.options.containsKey("state"))
    {
        juce::MemoryBlock state;

        if (!juce::File::getCurrentWorkingDirectory().getChildFile(arguments.options["state"]).loadFileAsData(state))
            return fail("cannot read " + arguments.options["state"]);

        host.setComponentState(state);
    }

    // Comes after the state block, so that --set overrides a value loaded from the file.
    if (!applySettings(host, arguments.settings, error))
        return fail(error);

    // Nothing is resampled: "--rate 96000" with a 48000 Hz file runs the same samples at the new
    // rate, and the result plays in half the time.
    const auto rate =
        arguments.options.containsKey("rate") ? arguments.options["rate"].getDoubleValue() : input.sampleRate;
    const auto block = arguments.options.containsKey("block") ? arguments.options["block"].getIntValue() : 512;

    // Text that is not a number parses as 0, so a mistyped rate or block size ends here too,
    // before the plug-in is prepared with it.
    if (rate <= 0.0 || block <= 0)
        return fail("rate and block size must be positive");

    if (arguments.options.containsKey("bpm"))
        host.playHead().current().bpm = arguments.options["bpm"].getDoubleValue();

    // The output is exactly as long as the input, so a tail that rings on past the last input
    // sample is not written.
    host.prepare(rate, block);
    const auto output = host.render(input.samples, block);
    host.release();

    if (!WavIO::write(juce::File::getCurrentWorkingDirectory().getChildFile(arguments.options["out"]), output, rate,
                      error))
        return fail(error);

    return 0;
}

int runStateGet(TestHost& host, const Arguments& arguments)
{
    juce::String error;

    if (!applySettings(host, arguments.settings, error))
        return fail(error);

    // These are the component's own bytes without JUCE's wrapping, the form that state-set and
    // "process --state" load again.
    const auto state = host.getComponentState();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(arguments.options["out"]);

    if (!file.replaceWithData(state.getData(), state.getSize()))
        return fail("cannot write " + file.getFullPathName());

    print("wrote " + juce::String(static_cast<juce::int64>(state.getSize())) + " bytes");
    return 0;
}

int runStateSet(TestHost& host, const Arguments& arguments)
{
    juce::MemoryBlock state;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(arguments.options["in"]);

    if (!file.loadFileAsData(state))
        return fail("cannot read " + file.getFullPathName());

    host.setComponentState(state);

    // The list is read after the state went in, so it shows the values the plug-in reports now and
    // not those in the file.
    for (const auto& info : host.parameters())
        print(info.name.paddedRight(' ', 24) + host.getText(info.hostId));

    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    juce::String error;

    if (!parseArguments(argc, argv, arguments, error))
    {
        printUsage();
        return fail(error);
    }

    // JUCE's message system has to exist before the plug-in is created and until it is gone;
    // declared ahead of the host, this object is destroyed after it.
    juce::ScopedJuceInitialiser_GUI juce;

    // juce::File expects an absolute path, so a relative --plugin is resolved against the working
    // directory first.
    const auto bundle = arguments.options.containsKey("plugin")
                            ? juce::File::getCurrentWorkingDirectory().getChildFile(arguments.options["plugin"])
                            : juce::File(HALVORINE_VST3_PATH);

    // Tells whether the option was given, not whether the command requires it.
    const auto needs = [&](const char* option) { return arguments.options.containsKey(option); };
    const auto& command = arguments.command;

    // All command-line checks come before the plug-in is loaded, so a typing mistake does not cost
    // a bundle scan.
    if ((command == "process" && !(needs("in") && needs("out"))) || (command == "state-get" && !needs("out")) ||
        (command == "state-set" && !needs("in")))
    {
        printUsage();
        return fail("missing option for " + command);
    }

    if (command != "params" && command != "process" && command != "state-get" && command != "state-set")
    {
        printUsage();
        return fail("unknown command " + command);
    }

    TestHost host(bundle);

    // The commands below rely on this check: parameters(), prepare() and getState() use the
    // plug-in pointer without testing it.
    if (!host.isLoaded())
        return fail(host.getError());

    if (command == "params")
    {
        listParameters(host);
        return 0;
    }

    if (command == "process")
        return runProcess(host, arguments);

    if (command == "state-get")
        return runStateGet(host, arguments);

    // Only state-set can be left here, since other names were refused above.
    return runStateSet(host, arguments);
}
