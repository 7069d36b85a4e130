/*
 * Loads a shortcut file through the shell's COM interfaces and copies its fields into a plain
 * struct. A refused call is recorded as a test failure without stopping, so the fields after it
 * are still read.
 */
#include "support/windows/shell_link.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "platform/windows/com.h"

LinkFields ReadLink(const std::filesystem::path& file) {
  // Declared first and so destroyed last, after the interface pointers below are gone.
  const platform::ComForThisThread com;
  HRESULT result = S_OK;
  const platform::ComPointer<IShellLinkW> link =
      platform::CreateComObject<IShellLinkW>(CLSID_ShellLink, IID_IShellLinkW, result);
  EXPECT_TRUE(link) << std::hex << result;
  if (!link) return {};
  void* persist = nullptr;
  EXPECT_EQ(link->QueryInterface(IID_IPersistFile, &persist), S_OK);
  const platform::ComPointer<IPersistFile> persistFile(static_cast<IPersistFile*>(persist));
  EXPECT_EQ(persistFile->Load(file.c_str(), STGM_READ), S_OK);
  // One buffer serves all the calls, so each text is copied into its field before the next call
  // overwrites it.
  wchar_t text[MAX_PATH] = {};
  LinkFields fields;
  // SLGP_RAWPATH asks for the path as stored, with environment variables left unexpanded.
  EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH), S_OK);
  fields.target = text;
  EXPECT_EQ(link->GetWorkingDirectory(text, MAX_PATH), S_OK);
  fields.workingFolder = text;
  EXPECT_EQ(link->GetDescription(text, MAX_PATH), S_OK);
  fields.description = text;
  EXPECT_EQ(link->GetIconLocation(text, MAX_PATH, &fields.iconIndex), S_OK);
  fields.iconFile = text;
  return fields;
}
