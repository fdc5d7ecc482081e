// The plugin refuses definitions whose API it could not generate faithfully, saying why,
// rather than writing code that fails to compile or hides protoc's own names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A run counts as ok when protoc exits with status 0. The output holds what protoc and the plugin
// print on both stdout and stderr.
struct PluginRun {
    bool ok;
    std::string output;
};

// Runs protoc with the plugin over one definition file named Sample.proto.
PluginRun generate(const std::string& definitions) {
    // The process id keeps test processes running at the same time apart. Calls within one process
    // share the path, so each call removes the directory before it returns and the next starts
    // empty.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("om-plugin-" + std::to_string(::getpid()));
    // Creating out also creates its parent. protoc does not create a missing output directory
    // itself, so this has to come first.
    std::filesystem::create_directories(dir / "out");
    {
        // The inner scope closes the stream, which flushes the definitions to disk before protoc
        // opens the file.
        std::ofstream file(dir / "Sample.proto");
        file << definitions;
    }
    // Paths are quoted for the shell that popen starts. The closing 2>&1 is needed because popen
    // reads stdout alone, while protoc reports errors on stderr.
    const std::string command = std::string("'") + OMBREL_PROTOC + "' --plugin=protoc-gen-om='" +
                                OMBREL_PLUGIN + "' -I '" + dir.string() + "' --cpp_out='" +
                                (dir / "out").string() + "' --om_out='" + (dir / "out").string() +
                                "' '" + (dir / "Sample.proto").string() + "' 2>&1";
    PluginRun run{false, {}};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            run.output += buffer;
        }
        // The pipe has been read to its end by now, so protoc is not cut off while writing. If
        // popen fails, ok keeps its initial false.
        run.ok = ::pclose(pipe) == 0;
    }
    std::filesystem::remove_all(dir);
    return run;
}

TEST(PluginErrors, RefusesDefinitionsItCannotGenerateFaithfully) {
    // Each body is broken in one respect. For example, the repeated field guest yields guestList
    // for its list, and guest_list in camel case yields guestList too.
    struct Case {
        const char* what;
        std::string body;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a package", "package p;\nmessage OMA { optional int32 a = 1; }\n", "declare no package"},
        {"a name that is not snake_case", "message OMA { optional int32 fieldName = 1; }\n",
         "is not lower-case snake_case"},
        {"a C++ keyword", "message OMA { optional int32 class = 1; }\n", "is a C++ keyword"},
        {"a name the builder uses", "message OMA { optional int32 clone = 1; }\n",
         "gives the name clone, which is already taken"},
        {"two fields giving one name",
         "message OMA { repeated int32 guest = 1; optional int32 guest_list = 2; }\n",
         "gives the name guestList, which is already taken"},
        {"a one-word extension in the root",
         "message OMA { extensions 10 to 20; }\nmessage OMB {}\n"
         "message OMSampleRoot { extend OMA { optional OMB payload = 10; } }\n",
         "needs a name of two words or more"},
        {"an enumeration whose first value is not its lowest",
         "enum OMColour { COLOUR_RED = 2; COLOUR_GREEN = 1; }\n", "is not its lowest"},
        {"an extension that is not a message",
         "message OMA { extensions 10 to 20; }\nextend OMA { optional int32 some_number = 10; }\n",
         "is not a single message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginRun run = generate("syntax = \"proto2\";\n" + c.body);
        // Failure alone would not be enough, since a typing error in the body also makes protoc
        // fail. The message shows that the intended rule refused it.
        EXPECT_FALSE(run.ok);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// These definitions come close to the refused ones: b_payload has the two words that payload
// lacked, and the extension is a single message.
TEST(PluginErrors, AcceptsAWellFormedFile) {
    PluginRun run = generate(
        "syntax = \"proto2\";\n"
        "message OMA { optional int32 message_id = 1; extensions 10 to 20; }\n"
        "message OMB { optional string message = 1; }\n"
        "message OMSampleRoot { extend OMA { optional OMB b_payload = 10; } }\n");
    EXPECT_TRUE(run.ok) << run.output;
}

}  // namespace
