// A scratch folder of real files for the file-system tests, removed again after each test.
#pragma once

#include "RaisedBy.h"
#include "UFileSys.h"
#include "UError.h"

#include <gtest/gtest.h>
#include <string>

class ScratchFolder : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Full path of a relative name inside the scratch folder.
    std::string Path(const std::string& inRelative) const
    {
        return inRelative.empty() ? mRoot : mRoot + "\\" + inRelative;
    }
    // A new reference to a relative name (disposed by the caller or held in StFileSysRef).
    TFileSysRefObj* Ref(const std::string& inRelative) const;
    std::string RefPath(TFileSysRefObj* inRef) const;

    void MakeFile(const std::string& inRelative, const std::string& inContents = std::string()) const;
    void MakeFolder(const std::string& inRelative) const;
    void Remove(const std::string& inRelative) const;
    std::string Contents(const std::string& inRelative) const;
    bool Exists(const std::string& inRelative) const;
    // A shortcut file made through the system's shell-link service.
    void MakeShortcut(const std::string& inRelative, const std::string& inTargetPath) const;

    std::string mRoot;
};

// Length-prefixed string from a text.
struct PStr {
    explicit PStr(const std::string& inText);
    operator const Uint8*() const { return mData; }
    Uint8 mData[256];
};

// A text fit for a test's name: bytes outside printable ASCII as \xNN.
std::string Printable(const std::string& inText);
