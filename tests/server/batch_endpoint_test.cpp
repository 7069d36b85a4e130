// The reference batch endpoint server/download.php under PHP's built-in server.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/zstd/zstd_format.h"
#include "server/bzip2_bytes.h"
#include "server/zstd_bytes.h"
#include "support/php_server.h"
#include "support/temp_folder.h"

namespace {

// Holds what Fetch got back; status is filled in only after a completed transfer, since a failed
// one throws instead of returning a reply.
struct Reply {
  long status = 0;
  std::string body;
};

// libcurl may call this several times for one response, so each piece is appended. Returning any
// count other than the one received would make libcurl abort the transfer with a write error.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// A GET, or a POST when a form body is given.
Reply Fetch(const std::string& address, const std::string* formBody = nullptr) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  Reply reply;
  curl_easy_setopt(handle.get(), CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &reply.body);
  // Setting this option also turns the request into a POST, even with an empty body. libcurl keeps
  // only the pointer, so the string has to outlive curl_easy_perform.
  if (formBody) curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, formBody->c_str());
  const CURLcode result = curl_easy_perform(handle.get());
  // Only transport failures end up here. An HTTP error such as 400 still counts as a completed
  // transfer and reaches the caller through status.
  if (result != CURLE_OK) throw std::runtime_error(curl_easy_strerror(result));
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

// The form body the launcher sends for a list of names; "format=zst" when it
// reads zstd streams.
std::string BatchBody(const std::vector<std::string>& names, bool zst = false) {
  std::string list;
  // The names are joined by "*" with none at either end: {"a.dat.bz2", "b.dat.bz2"} becomes
  // "a.dat.bz2*b.dat.bz2".
  for (const std::string& name : names) list += (list.empty() ? "" : "*") + name;
  const std::string compressed = Bz2Compress(list);
  // Compressed bytes can include NUL, "&" or "+", which would cut or alter the form field, so they
  // are percent-encoded with their length given explicitly.
  char* escaped = curl_escape(compressed.data(), static_cast<int>(compressed.size()));
  std::string body = std::string("files=") + escaped;
  curl_free(escaped);
  return zst ? body + "&format=zst" : body;
}

// What the launcher shows of a "Missing" message: characters 9 to L - 4.
std::string Shortened(const std::string& message) {
  // "Missing " takes 8 characters and ".bz2" takes 4. For the 25 characters of "Missing
  // maps\gone.dat.bz2" this keeps 13 from index 8, "maps\gone.dat". The size check also keeps the
  // unsigned subtraction from wrapping on short messages.
  return message.size() <= 12 ? std::string() : message.substr(8, message.size() - 12);
}

// One site and one server serve all the tests of this suite, so a test must leave the stored files
// as they are.
class BatchEndpointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site_ = std::make_unique<TempFolder>();
    InstallBatchEndpoint(site_->Write("web/files.xml", "<files/>").parent_path());
    site_->Write("web/a.dat.bz2", Bz2Compress("alpha"));
    // Of the files meant to be served, only a.dat has a .zst form; the tests of the bzip2 fallback
    // depend on the others lacking one.
    site_->Write("web/a.dat.zst", ZstdCompress("alpha"));
    site_->Write("web/maps/b.dat.bz2", Bz2Compress("bravo"));
    site_->Write("web/with space/\xC3\xBCn\xC3\xAF.dat.bz2", Bz2Compress("charlie"));
    // Files a name must not reach although they exist.
    site_->Write("secret.txt.bz2", Bz2Compress("secret"));
    site_->Write("secret.txt.zst", ZstdCompress("secret"));
    // On a POSIX file system "C:" is an ordinary folder name, so this file is what "C:\a.dat.bz2"
    // would reach once its backslash became a slash.
    site_->Write("web/C:/a.dat.bz2", Bz2Compress("drive"));
    site_->Write("web/C:/a.dat.zst", ZstdCompress("drive"));
    // The server's root is web, which leaves the secret files one level above it.
    server_ = std::make_unique<PhpServer>(*site_ / "web");
  }
  static void TearDownTestSuite() {
    // The server goes first because it serves from the folder that is deleted next.
    server_.reset();
    site_.reset();
  }

  static std::string Stored(const std::string& relative) {
    return ReadFileBytes(*site_ / ("web/" + relative));
  }
  static Reply Batch(const std::vector<std::string>& names, bool zst = false) {
    const std::string body = BatchBody(names, zst);
    return Fetch(server_->BaseAddress() + "download.php", &body);
  }

  static std::unique_ptr<TempFolder> site_;
  static std::unique_ptr<PhpServer> server_;
};

std::unique_ptr<TempFolder> BatchEndpointTest::site_;
std::unique_ptr<PhpServer> BatchEndpointTest::server_;

TEST_F(BatchEndpointTest, ReplyIsTheNamedStreamsBackToBackInListOrder) {
  // The order is deliberately not alphabetical, and the names bring in a space, UTF-8 bytes and
  // backslashes as folder separators.
  const Reply reply =
      Batch({"with space\\\xC3\xBCn\xC3\xAF.dat.bz2", "a.dat.bz2", "maps\\b.dat.bz2"});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, Stored("with space/\xC3\xBCn\xC3\xAF.dat.bz2") + Stored("a.dat.bz2") +
                            Stored("maps/b.dat.bz2"));
}

TEST_F(BatchEndpointTest, MissingFileEndsTheReplyWithATextTheLauncherShortensToItsPath) {
  for (const bool zst : {false, true}) {
    SCOPED_TRACE(zst ? "format=zst" : "bzip2 only");
    const Reply reply = Batch({"a.dat.bz2", "maps\\gone.dat.bz2", "maps\\b.dat.bz2"}, zst);
    const std::string streamed = Stored(zst ? "a.dat.zst" : "a.dat.bz2");
    // This has to stop the test on failure: substr below throws when the body is shorter than the
    // expected stream.
    ASSERT_EQ(reply.body.substr(0, streamed.size()), streamed);
    const std::string message = reply.body.substr(streamed.size());
    // An exact match also shows that the third name, which does exist, adds nothing after the
    // message.
    EXPECT_EQ(message, "Missing maps\\gone.dat.bz2");
    EXPECT_EQ(Shortened(message), "maps\\gone.dat");
  }
}

// A launcher that reads zstd asks for the same .bz2 names and tells the
// streams apart by their first bytes.
TEST_F(BatchEndpointTest, ZstFormatAnswersEachNameWithItsZstWhereThereIsOneAndTheBz2Otherwise) {
  // The name without a .zst stands on both sides of the one that has it, so the choice must be
  // made per name and not once for the whole reply.
  const Reply reply = Batch({"maps\\b.dat.bz2", "a.dat.bz2", "maps\\b.dat.bz2"}, true);
  EXPECT_EQ(reply.status, 200);
  const std::string zst = Stored("a.dat.zst");
  const std::string bz2 = Stored("maps/b.dat.bz2");
  ASSERT_EQ(reply.body, bz2 + zst + bz2);
  EXPECT_TRUE(reply.body.substr(bz2.size()).starts_with(kZstdMagic));
  EXPECT_EQ(ZstdDecompress(reply.body.substr(bz2.size(), zst.size()), kZstdStreamWindowLog),
            "alpha");
  EXPECT_TRUE(reply.body.starts_with("BZh"));
}

// Each name would reach an existing file if the endpoint followed it.
TEST_F(BatchEndpointTest, NamesLeavingTheFolderOrNotEndingInBz2AreAnsweredAsMissing) {
  const std::string absolute = (*site_ / "web/a.dat.bz2").string();
  std::string absoluteBackslashed = absolute;
  std::replace(absoluteBackslashed.begin(), absoluteBackslashed.end(), '/', '\\');
  for (const std::string& name :
       {std::string("..\\secret.txt.bz2"), std::string("../secret.txt.bz2"),
        std::string("maps\\..\\..\\secret.txt.bz2"), absolute, absoluteBackslashed,
        std::string("C:\\a.dat.bz2"), std::string("download.php")}) {
    SCOPED_TRACE(name);
    // For "..\secret.txt.bz2" path is "..\secret.txt". "download.php" stays whole, and the
    // expected message still ends in ".bz2", so the launcher's shortening gives back the full
    // name.
    const std::string path = name.ends_with(".bz2") ? name.substr(0, name.size() - 4) : name;
    for (const bool zst : {false, true}) {
      // The second name is valid, so a body holding only the message shows that the reply ends at
      // the refused name.
      const Reply reply = Batch({name, "a.dat.bz2"}, zst);
      EXPECT_EQ(reply.body, "Missing " + path + ".bz2");
      EXPECT_EQ(Shortened(reply.body), path);
    }
  }
}

// The demo serves through a router that runs first in the same request and
// defines names of its own.
TEST_F(BatchEndpointTest, BatchBehindThePacingRouterLogsNothingButRequests) {
  TempFolder logFolder;
  const std::filesystem::path log = logFolder / "php.log";
  Reply reply;
  {
    // The inner block destroys this server before its log is read.
    PhpServer paced(*site_ / "web", LAUNCHER_SOURCE_DIR "/demo/paced-router.php", log);
    const std::string body = BatchBody({"a.dat.bz2", "maps\\b.dat.bz2"});
    reply = Fetch(paced.BaseAddress() + "download.php", &body);
  }
  EXPECT_EQ(reply.body, Stored("a.dat.bz2") + Stored("maps/b.dat.bz2"));
  const std::string messages = ReadFileBytes(log);
  // Finding the request proves that the log was really written; without that, the missing
  // "Warning" below would mean nothing.
  EXPECT_NE(messages.find("POST /download.php"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("Warning"), std::string::npos) << messages;
}

TEST_F(BatchEndpointTest, RequestWithoutACompressedListIsRefusedWith400) {
  // In turn: no body, no files field, an empty list, and a list that is not bzip2 data. BatchBody
  // cannot produce these, so the bodies go to Fetch directly.
  for (const std::string body : {"", "other=1", "files=", "files=not%20bzip2"}) {
    SCOPED_TRACE(body);
    const Reply reply = Fetch(server_->BaseAddress() + "download.php", &body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.body.starts_with("Bad request")) << reply.body;
  }
}

TEST_F(BatchEndpointTest, GetOfACompressedPathReturnsTheStoredFile) {
  EXPECT_EQ(Fetch(server_->BaseAddress() + "maps/b.dat.bz2").body, Stored("maps/b.dat.bz2"));
  // %C3%BC and %C3%AF are the same UTF-8 bytes as in the stored name.
  EXPECT_EQ(Fetch(server_->BaseAddress() + "with%20space/%C3%BCn%C3%AF.dat.bz2").body,
            Stored("with space/\xC3\xBCn\xC3\xAF.dat.bz2"));
}

}  // namespace
