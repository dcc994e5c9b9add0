// A scratch folder for the archive tests: the decoder unpacks into "inner", whose parent shows anything that escaped.
#pragma once

#include "CMyArchiveDecoder.h"
#include "RaisedBy.h"
#include "UError.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class ArchiveScratch : public testing::Test {
protected:
    void SetUp() override
    {
        // Named after the test: tests run side by side in their own processes.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("qarc-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                c = '_';
        mOuter = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(mOuter);
        std::filesystem::create_directories(mOuter / "inner");
        const std::string inner = (mOuter / "inner").string();
        mFolder.Reset(UFileSys::_FSNewRefFromWinPath(inner.data(), Uint32(inner.size())));
    }
    void TearDown() override
    {
        mFolder.Reset(nullptr);
        std::filesystem::remove_all(mOuter);
    }

    std::filesystem::path Inner() const { return mOuter / "inner"; }

    // Every path below the unpacking folder, "/" between names, folders ending in "/".
    std::set<std::string> Tree() const
    {
        std::set<std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Inner())) {
            std::string name = entry.path().lexically_relative(Inner()).generic_string();
            tree.insert(entry.is_directory() ? name + "/" : name);
        }
        return tree;
    }

    std::string Contents(const std::string& inRelative) const
    {
        std::ifstream in(Inner() / inRelative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Only the unpacking folder may lie in the outer one.
    bool NothingEscaped() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(mOuter))
            if (entry.path().filename() != "inner")
                return false;
        return true;
    }

    void Clear() const
    {
        std::filesystem::remove_all(Inner());
        std::filesystem::create_directory(Inner());
    }

    std::filesystem::path mOuter;
    StFileSysRef mFolder;
};

