// The client's resource file Data/quorvel.dat as the build makes it beside the program, read back through URez.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RezFixture.h"
#include "USound.h"

namespace {

void AddClientResourceFile()
{
    URez::AddProgramFileToSearchChain(reinterpret_cast<const Uint8*>("\x11" "Data//quorvel.dat"));
}

// The client's file stays open until the program ends, but it must not stay in the chain:
// later tests of the same process would read its error texts instead of the built-in ones.
class ResourceFile : public testing::Test {
protected:
    void TearDown() override
    {
        while (TRezObj* rez = URez::SearchChain('EMSG', 1))
            URez::Dispose(rez);
    }
};

std::string MessageOf(Int16 inType, Int16 inID)
{
    char text[256];
    Uint32 n = UError::GetMessage(SError(inType, inID), text, sizeof(text));
    return std::string(text, n);
}

TEST_F(ResourceFile, EveryErrorRaisedHasItsText)
{
    AddClientResourceFile();
    const struct {
        Int16 type;
        std::vector<Int16> ids;
    } raised[] = {
        {1, {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 14}},
        {3, {101, 102}},
        {4, {101, 102, 103, 104, 105, 106, 110, 111, 112, 115, 116, 117, 119, 124, 125, 128, 129}},
        {6, {100, 101, 102, 103, 104}},
        {8, {100, 101, 102, 103, 104, 106, 107, 109, 111, 112}},
    };
    for (const auto& row : raised)
        for (Int16 id : row.ids)
            EXPECT_NE(MessageOf(row.type, id), "An unknown error has occured.") << row.type << "/" << id;
    EXPECT_EQ(MessageOf(1, 5), "An unknown error has occured.");
    EXPECT_EQ(MessageOf(2, 1), "An unknown error has occured.");
}

std::string ReadSource(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every error the program raises is named in UErrorCodes.h (the build holds raises to the
// names), so a name without a text is a raise without a text.
TEST_F(ResourceFile, EveryNamedErrorHasItsText)
{
    AddClientResourceFile();
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string header = ReadSource(std::string(source) + "/framework/foundation/UErrorCodes.h");
    const std::regex name(R"(constexpr\s+SErrorCode\s+(\w+)\s*\{\s*(\d+)\s*,\s*(\d+)\s*\})");
    int count = 0;
    for (std::sregex_iterator m(header.begin(), header.end(), name), end; m != end; ++m, ++count)
        EXPECT_NE(MessageOf(Int16(std::stoi((*m)[2])), Int16(std::stoi((*m)[3]))), "An unknown error has occured.")
            << (*m)[1];
    EXPECT_GT(count, 40);
}

// A raise by bare numbers would escape the check above: the sources raise by name only.
TEST_F(ResourceFile, NoSourceRaisesByNumber)
{
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::regex numbered(R"((?:__Fail|SError)\s*\(\s*-?\d+\s*,)");
    int files = 0;
    for (const char* folder : {"/framework", "/client", "/tools"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(source) + folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            files++;
            const std::string text = ReadSource(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), numbered), end; m != end; ++m)
                ADD_FAILURE() << entry.path().string() << ": " << m->str();
        }
    }
    EXPECT_GT(files, 50);
}

// The texts shown are exactly those of the readable source the build made them from.
TEST_F(ResourceFile, ErrorTextsComeFromTheirSource)
{
    AddClientResourceFile();
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/resources/errors.txt");
    ASSERT_TRUE(in);
    int count = 0;
    for (std::string line; std::getline(in, line); ) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int type, id;
        std::string text;
        fields >> type >> id;
        std::getline(fields >> std::ws, text);
        EXPECT_EQ(MessageOf(Int16(type), Int16(id)), text);
        count++;
    }
    EXPECT_GT(count, 40);
    EXPECT_EQ(MessageOf(4, 103), "The file could not be found.");
}

TEST_F(ResourceFile, EverySoundIsAPlayableItem)
{
    AddClientResourceFile();
    for (Int32 id = 128; id <= 138; id++) {
        SCOPED_TRACE(id);
        StRezLoader sound('SOUN', id);
        ASSERT_NE(sound.Get(), nullptr);
        StHdlLock lock(sound.Get());
        SSoundFormat format;
        _SoundCheckItem(lock.Data(), UMemory::GetSize(sound.Get()), format);
        EXPECT_EQ(format.channels, 1);
        EXPECT_EQ(format.bytesPerSample, 2);
        EXPECT_EQ(format.rate, 22050u);
        double ms = format.frames * 1000.0 / format.rate;
        EXPECT_GT(ms, 10);
        EXPECT_LT(ms, 1000);     // short sounds
    }
    USound::Play(nullptr, 128);  // no sound device here: plays nothing, quietly
}

TEST_F(ResourceFile, MissingFileFailsAndLeavesTheChainAlone)
{
    EXPECT_EQ(RaisedBy([] {
                  URez::AddProgramFileToSearchChain(reinterpret_cast<const Uint8*>("\x0c" "Data//no.dat"));
              }),
              kErrFileNotFound);
    EXPECT_EQ(URez::SearchChain('EMSG', 1), nullptr);
    EXPECT_EQ(MessageOf(4, 103), "An unknown error has occured.");
}

} // namespace
