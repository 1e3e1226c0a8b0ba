// The update check end to end: checkForUpdates() in a host session, against
// a local HTTP server on 127.0.0.1 that serves a folder of the test's files,
// with scripted dialog answers and a throwaway signing key made here.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <mayahost/Session.h>

#include "ScratchFolder.h"
#include "shell/UpdateCheck.h"

namespace {

namespace fs = std::filesystem;
using mayahost::LogKind;
using mayahost::Session;

// The three %s stand for version, date and changes, in that order. The offer test fills them in
// and compares the whole text, so the blanks before the first line break and at the very end count
// too.
const char* const kOfferMessage =
    "New version of Tolvane Pelorin available.\n\nVersion:\t%s \nDate:\t%s\nChanges:\t%s ";

// Fills each "%s" with the next value, left to right. Inserted values are not scanned again, so a
// "%s" inside one stays text. When the values run out, further "%s" are copied as they are, and
// surplus values are ignored.
std::string format(const char* pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && next < values.size()) {
      out += values[next++];
      // Steps onto the 's'; the loop's own increment then moves past it.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Runs a program with an argument list and waits for it; its exit code.
int runProgram(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    // execvp wants pointers to non-const char but does not write through them. They point into
    // args, which the child holds as its own copy after the fork.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program's output is thrown away, so a failing command shows up only through its exit
    // code.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    // Reached only if execvp failed. _exit leaves without running the test process's exit handlers
    // or flushing its copied output buffers a second time. Callers expect 0, so a program that is
    // not installed fails their assertion with 127.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1, which no normal exit code (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Replaces a file that already exists. Binary mode keeps the bytes exact, which signatures and the
// malformed documents depend on, and the stream is closed on return, so a reader that comes next
// finds the whole text.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file that does not exist reads as an empty string, so a missing marker fails a comparison
// instead of throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A Python string literal.
std::string pyQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // escaped as control characters. As it is, UTF-8 passes through unchanged, while a NUL becomes
    // \x00 and cannot cut the Python code short.
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      out += escape;
      continue;
    }
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// The local HTTP server: a Python process serving one folder. It stops when
// its standard input closes, or after a minute at most.
class LocalServer {
 public:
  // Starts the server with its standard input and output on pipes, then waits until it announces
  // its port, so that a true result means requests can be addressed to it. False means a pipe
  // could not be made or no valid port line came.
  bool start(const fs::path& folder) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // The server must not keep a write end of its own input pipe. If it did, closing the test's
      // end in stop() would never reach it as end of input.
      close(in[1]);
      close(out[0]);
      execl(UPDATE_TEST_PYTHON, UPDATE_TEST_PYTHON, UPDATE_TEST_SERVER, folder.c_str(), "60", (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    // With this copy closed the server holds the write end, so if it dies before naming a port,
    // read() returns 0 and the loop ends at once instead of waiting for the poll to expire.
    close(out[1]);
    stdin_ = in[1];
    // "PORT <n>\n", within ten seconds.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The line may arrive in pieces, so they are joined until a line break is seen. The time limit
    // applies to each wait for more data and starts afresh after every piece.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char buffer[64];
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // The text must begin with the word itself. For "PORT 8123\n" atoi starts at offset 5 and
    // stops at the line break, giving 8123; text that is no number gives 0, which counts as
    // failure.
    if (line.rfind("PORT ", 0) != 0) return false;
    port_ = std::atoi(line.c_str() + 5);
    return port_ > 0;
  }
  // Closes the server's input to ask it to exit, then looks for its end 50 times at 20 ms
  // intervals, about one second, before killing it. Both fields go back to -1, so a second call
  // does nothing.
  void stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    // This guard also protects the calls below: with a pid of -1, waitpid would take any child and
    // kill would signal every process the user may signal.
    if (pid_ <= 0) return;
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    // Even a killed child has to be waited for, or it would remain as a zombie until the test
    // program ends.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }
  // The file part is appended unchanged, so it may hold a path or a query, as in
  // "redirect?to=...". The address is usable only after start() has succeeded, since the port is 0
  // until then.
  std::string url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
  }

 private:
  pid_t pid_ = -1;
  // The write end of the server's standard input. It has to stay open for as long as the server is
  // to run.
  int stdin_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 that nobody listens on (bound, then released).
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still 0, which lets the kernel pick an unused one; getsockname then
  // tells which.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Fixture for the whole suite. The scratch folder, the key pairs and the server are made once and
// shared, while SetUp puts the session, the folders and the environment back to a known state.
// Tests that go through several cases call SetUp again between them, and must then publish and
// serve their files anew.
class UpdateCheck : public ::testing::Test {
 protected:
  // Holds the key files, "served" for the server's files, "downloads" for what the check fetches,
  // and "marker", which exists only after an installer has run.
  static fs::path root;
  static LocalServer server;

  static void SetUpTestSuite() {
    // Writing to a pipe or socket whose other end has closed would otherwise end the whole test
    // program. Ignored, it is an ordinary write error. The setting lasts for the rest of the
    // process.
    signal(SIGPIPE, SIG_IGN);
    root = makeScratchFolder("marlox-update-test-");
    // With an empty root, the paths below would become relative to the working directory, and the
    // clean-up would work there.
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "served");
    // The maker's key pair for these tests, and a stranger's.
    for (const char* name : {"maker", "stranger"}) {
      fs::path key = root / (std::string(name) + ".key");
      // An elliptic-curve private key, made by the openssl command found on the PATH. The next
      // command writes its public half. The check is given maker.pub, so a file signed with
      // stranger.key has a well-formed signature from the wrong key.
      ASSERT_EQ(runProgram({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-out", key.string()}),
                0);
      ASSERT_EQ(runProgram({"openssl", "pkey", "-in", key.string(), "-pubout", "-out",
                            (root / (std::string(name) + ".pub")).string()}),
                0);
    }
    ASSERT_TRUE(server.start(root / "served"));
  }

  static void TearDownTestSuite() {
    // The server goes first, so that its folder is not removed while it may still read from it.
    server.stop();
    fs::remove_all(root);
  }

  void SetUp() override {
    Session& s = Session::current();
    s.reset();
    // Offers appear as dialogs only in an interactive session; the batch test switches the mode
    // after this.
    s.setMode(MGlobal::kInteractive);
    s.addScriptFolder(MODULE_SCRIPTS_DIR);
    // Only the contents go. The folder itself stays, because the running server was given its path
    // at the start.
    for (const auto& entry : fs::directory_iterator(root / "served")) fs::remove_all(entry.path());
    fs::remove_all(root / "downloads");
    fs::create_directories(root / "downloads");
    // A marker left by an earlier test would look like an installer that had just run. Removing a
    // file that is not there is no error.
    fs::remove(root / "marker");
    // The check takes its settings from the environment, which belongs to the process and outlives
    // a test. Each variable that a test may change is therefore set or cleared here, so that none
    // carries over.
    setSetting("QEL_UPDATE_CHECK_URL", server.url("latest.json"));
    setSetting("QEL_UPDATE_SIGNING_KEY", (root / "maker.pub").string());
    setSetting("QEL_UPDATE_DOWNLOAD_DIR", (root / "downloads").string());
    setSetting("QEL_UPDATE_TIMEOUT", "2");
    ::unsetenv("QEL_UPDATE_DOWNLOAD_SIZE_LIMIT");
    ::unsetenv("QEL_UPDATE_DOWNLOAD_TIME_LIMIT");
  }

  static void setSetting(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  // Writes latest.json, the document the check fetches. The values are joined in without escaping,
  // so they must hold no quotes, backslashes or line breaks; document() below takes raw JSON
  // instead.
  static void publish(const std::string& version, bool mustUpdate, const std::string& url,
                      const std::string& date = "2024-05-01", const std::string& changes = "Faster sky.") {
    writeFile(root / "served" / "latest.json",
              "{\"version\": \"" + version + "\", \"date\": \"" + date + "\", \"changes\": \"" + changes +
                  "\", \"mustUpdate\": " + (mustUpdate ? "true" : "false") + ", \"url\": \"" + url + "\"}");
  }

  // An installer that writes the marker file, padded to several blocks.
  static void serveInstaller(const std::string& name, const char* signer = "maker") {
    fs::path file = root / "served" / name;
    std::string script = "#!/bin/sh\necho installed > '" + (root / "marker").string() + "'\nexit 0\n";
    // The padding stands after "exit 0" and in a shell comment, so it does not change what the
    // script does. Its 40000 characters put the file well above the 10000-byte limit used below
    // and make the download long enough to be cancelled midway.
    script += "# " + std::string(40000, 'x') + "\n";
    writeFile(file, script);
    // A null signer leaves the installer without a .sig file. Otherwise the SHA-256 signature is
    // made over the file as it is now, so a later change to the file no longer matches it.
    if (signer) {
      ASSERT_EQ(runProgram({"openssl", "dgst", "-sha256", "-sign", (root / (std::string(signer) + ".key")).string(),
                            "-out", file.string() + ".sig", file.string()}),
                0);
    }
  }

  // Returns every error in the log, in order. A test that counts errors case by case has to clear
  // the log between cases.
  static std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& e : Session::current().log())
      if (e.kind == LogKind::Error) out.push_back(e.text);
    return out;
  }

  // The folder must exist, or is_empty throws; SetUp creates it.
  static bool downloadsEmpty() { return fs::is_empty(root / "downloads"); }
};

fs::path UpdateCheck::root;
LocalServer UpdateCheck::server;

TEST_F(UpdateCheck, OffersOnlyANewerVersion) {
  struct Case {
    const char* published;
    bool offered;
  };
  const Case cases[] = {{"2.2.4.0", false}, {"2.2.4", false}, {"2.2.3.9", false}, {"1.9", false},
                        {"2.2.10.0", true}, {"3", true},      {"2.2.4.1", true}};
  for (const auto& c : cases) {
    Session::current().clearDialogs();
    publish(c.published, false, server.url("installer.run"));
    // Queued for the cases without an offer too. The answers are all alike, so one left unused
    // makes no difference to a later case.
    Session::current().queueDialogAnswer("Ask me later");
    checkForUpdates();
    EXPECT_EQ(Session::current().dialogs().size(), c.offered ? 1u : 0u) << c.published;
  }
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, AskMeLaterDownloadsNothing) {
  publish("2.3.0.0", false, server.url("installer.run"));
  // A valid installer is on offer, so a missing marker can only come from the answer given, not
  // from a failed download.
  serveInstaller("installer.run");
  Session::current().queueDialogAnswer("Ask me later");
  checkForUpdates();
  auto dialogs = Session::current().dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Update");
  EXPECT_EQ(dialogs[0].message, format(kOfferMessage, {"2.3.0.0", "2024-05-01", "Faster sky."}));
  EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"Download Now", "Ask me later"}));
  EXPECT_EQ(dialogs[0].defaultButton, "Download Now");
  EXPECT_EQ(dialogs[0].cancelButton, "Ask me later");
  // Closing the dialog without pressing a button counts as putting the update off, the same as the
  // cancel button.
  EXPECT_EQ(dialogs[0].dismissString, "Ask me later");
  EXPECT_TRUE(Session::current().progressHistory().empty());
  EXPECT_FALSE(fs::exists(root / "marker"));
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, MustUpdateOffersOnlyDownloadNow) {
  // The installer is not on the server: a download that does not answer 200
  // downloads nothing.
  publish("2.3.0.0", true, server.url("missing.run"));
  Session::current().queueDialogAnswer("Download Now");
  checkForUpdates();
  auto dialogs = Session::current().dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"Download Now"}));
  EXPECT_EQ(dialogs[0].defaultButton, "Download Now");
  // No progress window was opened: the check learns that the file is missing before it shows one.
  EXPECT_TRUE(Session::current().progressHistory().empty());
  EXPECT_TRUE(downloadsEmpty());
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, BatchModeOnlyNamesTheNewVersion) {
  // Nobody answers dialogs in batch mode: nothing is downloaded or started.
  Session::current().setMode(MGlobal::kBatch);
  // The update is mandatory and its installer is properly signed, so the batch mode alone is what
  // holds it back.
  publish("2.3.0.0", true, server.url("installer.run"));
  serveInstaller("installer.run");
  checkForUpdates();
  EXPECT_TRUE(Session::current().dialogs().empty());
  EXPECT_TRUE(Session::current().progressHistory().empty());
  EXPECT_TRUE(Session::current().logContains("New version of Tolvane Pelorin available: 2.3.0.0"))
      << Session::current().logText();
  EXPECT_FALSE(fs::exists(root / "marker"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(UpdateCheck, FailedFetchEndsQuietly) {
  const std::string quietCases[] = {
      "http://127.0.0.1:" + std::to_string(freePort()) + "/latest.json",  // nothing listening
      server.url("absent.json"),                                           // 404
  };
  // Neither a refused connection nor an error answer may disturb the user: no dialog and no script
  // error.
  for (const auto& url : quietCases) {
    setSetting("QEL_UPDATE_CHECK_URL", url);
    checkForUpdates();
    EXPECT_TRUE(Session::current().dialogs().empty()) << url;
    EXPECT_TRUE(errors().empty()) << url << "\n" << Session::current().logText();
  }
}

TEST_F(UpdateCheck, ServerThatNeverAnswersTimesOut) {
  // Accepts connections (the kernel's backlog) but never answers.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  setSetting("QEL_UPDATE_CHECK_URL", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/latest.json");
  // Replaces the two seconds of SetUp and shows that fractions of a second are accepted.
  setSetting("QEL_UPDATE_TIMEOUT", "0.3");
  checkForUpdates();
  // The socket stays open until the check has returned. Closed earlier, it would break the
  // connection and test a failure other than the timeout.
  close(s);
  EXPECT_TRUE(Session::current().dialogs().empty());
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

// An update document with its fields as JSON text, to be spliced in.
std::string document(const std::string& version, const std::string& mustUpdate = "false",
                     const std::string& url = "\"https://h/setup.run\"", const std::string& extra = "",
                     const std::string& date = "\"d\"", const std::string& changes = "\"c\"") {
  // Each value goes in as raw JSON, so document("9.0") gives a number and document("\"9.0\"") a
  // string. extra follows the url and must bring its own leading comma.
  return "{\"version\": " + version + ", \"date\": " + date + ", \"changes\": " + changes +
         ", \"mustUpdate\": " + mustUpdate + ", \"url\": " + url + extra + "}";
}

// Hostile and malformed documents, as a server could send them: each ends
// the check with one script error that says what is wrong, and no dialog.
TEST_F(UpdateCheck, HostileDocumentsEndWithAClearScriptError) {
  // The brackets balance, so this is valid JSON whose only trouble is its depth. At 200000 bytes
  // it stays under the 1048576-byte limit and so gets as far as the parser.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::string document;
    const char* errorStart;
  };
  // errorStart is matched as a prefix, so an entry can stop where the text starts to vary. The
  // long inputs each aim at one limit: 2097152 characters exceed the document size, 70000 fit the
  // document but exceed the 65536 for one field, and the bare number of 5001 digits runs into
  // Python's own limit for converting integers.
  const Case cases[] = {
      // Not a document of the five fields.
      {"this is not JSON", "json.decoder.JSONDecodeError: "},
      {"[1, 2]", "ValueError: The update document is not a JSON object."},
      {"\"2.3\"", "ValueError: The update document is not a JSON object."},
      {"{\"version\": \"9.0\", \"date\": \"d\", \"changes\": \"c\", \"mustUpdate\": false}", "KeyError: 'url'"},
      {"{\"date\": \"d\", \"changes\": \"c\", \"mustUpdate\": false, \"url\": \"u\"}", "KeyError: 'version'"},
      {std::string("\xff\xfe{}", 4), "UnicodeDecodeError: "},
      // Wrong types: a string "false" is no false, nor is 0 or null.
      {document("\"9.0\"", "\"false\""), "ValueError: The update document's 'mustUpdate' is not a JSON true or false."},
      {document("\"9.0\"", "0"), "ValueError: The update document's 'mustUpdate' is not a JSON true or false."},
      {document("\"9.0\"", "null"), "ValueError: The update document's 'mustUpdate' is not a JSON true or false."},
      {document("\"9.0\"", "[true]"), "ValueError: The update document's 'mustUpdate' is not a JSON true or false."},
      {document("9.0"), "ValueError: The update document's 'version' is not a JSON string."},
      {document("NaN"), "ValueError: The update document's 'version' is not a JSON string."},
      {document("\"9.0\"", "false", "{}"), "ValueError: The update document's 'url' is not a JSON string."},
      {document("\"9.0\"", "false", "\"u\"", "", "null"), "ValueError: The update document's 'date' is not a JSON string."},
      {document("\"9.0\"", "false", "\"u\"", "", "\"d\"", "[\"c\"]"),
       "ValueError: The update document's 'changes' is not a JSON string."},
      // The last of two keys counts, and is checked.
      {document("\"9.0\"", "true", "\"u\"", ", \"mustUpdate\": \"yes\""),
       "ValueError: The update document's 'mustUpdate' is not a JSON true or false."},
      // Versions are plain ASCII decimal numbers separated by dots.
      {document("\"3_0\""), "ValueError: Not a version: '3_0'"},
      {document("\"\\u0663\""), "ValueError: Not a version: "},       // an Arabic-Indic three
      {document("\"\\uff13.0\""), "ValueError: Not a version: "},     // a full-width three
      {document("\"+3\""), "ValueError: Not a version: '+3'"},
      {document("\" 3\""), "ValueError: Not a version: ' 3'"},
      {document("\"3.\""), "ValueError: Not a version: '3.'"},
      {document("\".3\""), "ValueError: Not a version: '.3'"},
      {document("\"3..0\""), "ValueError: Not a version: '3..0'"},
      {document("\"\""), "ValueError: Not a version: ''"},
      {document("\"1e3\""), "ValueError: Not a version: '1e3'"},
      {document("\"3.0-beta\""), "ValueError: Not a version: '3.0-beta'"},
      {document("\"" + std::string(5000, '9') + "\""), "ValueError: The update document's 'version' is longer than"},
      // Huge and deep documents.
      {document("\"9.0\"", "false", "\"u\"", "", "\"d\"", "\"" + std::string(2 * 1024 * 1024, 'x') + "\""),
       "ValueError: The update document is larger than 1048576 bytes."},
      {document("\"9.0\"", "false", "\"u\"", "", "\"d\"", "\"" + std::string(70000, 'x') + "\""),
       "ValueError: The update document's 'changes' is longer than 65536 characters."},
      {deep, "ValueError: The update document is nested too deeply."},
      {document("\"9.0\"", "false", "\"u\"", ", \"more\": " + deep), "ValueError: The update document is nested too deeply."},
      {document("\"9.0\"", "1" + std::string(5000, '0')), "ValueError: Exceeds the limit"},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the one error expected below belongs to this document.
    Session::current().clearLog();
    writeFile(root / "served" / "latest.json", c.document);
    checkForUpdates();
    auto e = errors();
    // Some documents run to megabytes; failure messages quote only their beginning.
    const std::string shown = c.document.substr(0, 120);
    ASSERT_EQ(e.size(), 1u) << shown << "\n" << Session::current().logText().substr(0, 2000);
    EXPECT_EQ(e[0].rfind(c.errorStart, 0), 0u) << shown << "\n" << e[0].substr(0, 300);
    EXPECT_TRUE(Session::current().logContains("# Traceback (most recent call last):"));
    EXPECT_TRUE(Session::current().dialogs().empty()) << shown;
  }

  // Odd but sound versions are compared as numbers.
  for (const char* version : {"0002.2.4.1", "10.0.0.0.0.0", "2.2.4.0000000001"}) {
    Session::current().clearDialogs();
    Session::current().queueDialogAnswer("Ask me later");
    writeFile(root / "served" / "latest.json", document(std::string("\"") + version + "\""));
    checkForUpdates();
    EXPECT_EQ(Session::current().dialogs().size(), 1u) << version;
  }
  EXPECT_EQ(errors().size(), 1u);  // only the last of the table above
}

TEST_F(UpdateCheck, WithoutAnEndpointTheCheckIsOffAndSaysSoOnce) {
  // The endpoint the build wrote into the module.
  MString packaged;
  // The name u stays defined for the Python commands that follow, and assigning u.PACKAGED_URL
  // changes the module itself, not a copy.
  ASSERT_TRUE(MGlobal::executePythonCommand("import marlox.marloxUpdate as u\n", false, false));
  ASSERT_TRUE(MGlobal::executePythonCommand("u.PACKAGED_URL", packaged));
  EXPECT_EQ(packaged.str(), UPDATE_TEST_PACKAGED_ENDPOINT);
  // A build without one: the check asks nobody, and says so once.
  ASSERT_TRUE(MGlobal::executePythonCommand("u.PACKAGED_URL = ''"));
  ::unsetenv("QEL_UPDATE_CHECK_URL");
  // A newer, mandatory version is waiting on the server, so the absence of a dialog shows that the
  // server was not asked.
  publish("9.0", true, server.url("installer.run"));
  checkForUpdates();
  checkForUpdates();
  const std::string off = "The Tolvane Pelorin update check is off: this build names no update endpoint.";
  std::size_t said = 0;
  // Counts log entries across both calls, so 1 means that the second call kept silent.
  for (const auto& entry : Session::current().log()) said += entry.text.find(off) != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 1u) << Session::current().logText();
  EXPECT_TRUE(Session::current().dialogs().empty());
  // Asked for from the menu, it says so again.
  Session::current().clearLog();
  ASSERT_TRUE(MGlobal::executePythonCommand("u.checkForUpdates(requested=True)"));
  EXPECT_TRUE(Session::current().logContains(off)) << Session::current().logText();
  // The environment's address still overrides the build's.
  setSetting("QEL_UPDATE_CHECK_URL", server.url("latest.json"));
  Session::current().queueDialogAnswer("Ask me later");
  checkForUpdates();
  EXPECT_EQ(Session::current().dialogs().size(), 1u);
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, RedirectsAreFollowedOnlyToHttpAndHttps) {
  publish("9.0", false, server.url("installer.run"));
  auto redirectTo = [](const std::string& target) {
    std::string encoded;
    for (unsigned char c : target) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return server.url("redirect?to=" + encoded);
  };
  // To http: followed.
  setSetting("QEL_UPDATE_CHECK_URL", redirectTo(server.url("latest.json")));
  Session::current().queueDialogAnswer("Ask me later");
  checkForUpdates();
  EXPECT_EQ(Session::current().dialogs().size(), 1u);
  // To any other scheme: refused, and the check ends quietly.
  for (const std::string& target : {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/latest.json"),
                                    std::string("data:,{}")}) {
    Session::current().clearDialogs();
    setSetting("QEL_UPDATE_CHECK_URL", redirectTo(target));
    checkForUpdates();
    EXPECT_TRUE(Session::current().dialogs().empty()) << target;
    EXPECT_TRUE(errors().empty()) << target << "\n" << Session::current().logText();
  }
  // An installer address that redirects elsewhere downloads nothing.
  setSetting("QEL_UPDATE_CHECK_URL", server.url("latest.json"));
  publish("9.0", false, redirectTo("file:///etc/hostname"));
  Session::current().queueDialogAnswer("Download Now");
  checkForUpdates();
  // The same refusal that is quiet while fetching the document is an error here, because by now
  // the user has asked for the download.
  auto e = errors();
  ASSERT_EQ(e.size(), 1u) << Session::current().logText();
  EXPECT_EQ(e[0].rfind("marlox.marloxUpdate.DownloadFailed: The update download failed: redirected to an address that is not http", 0),
            0u)
      << e[0];
  EXPECT_TRUE(downloadsEmpty());
  EXPECT_TRUE(Session::current().progressHistory().empty());
}

TEST_F(UpdateCheck, DownloadsKeepTheirSizeAndTimeLimits) {
  serveInstaller("installer.run");  // about 40 KB
  struct Case {
    const char* what;
    const char* path;
    const char* sizeLimit;
    const char* timeLimit;
    const char* errorStart;
    // Whether the progress window appears before the limit strikes. An announced size is refused
    // before it opens; the other two limits are only reached while the body is being read.
    bool windowOpened;
  };
  const Case cases[] = {
      {"a size announced above the limit", "installer.run", "10000", "60",
       "marlox.marloxUpdate.DownloadFailed: The update download is larger than 10000 bytes.", false},
      {"a body that outgrows the limit", "nolength/installer.run", "10000", "60",
       "marlox.marloxUpdate.DownloadFailed: The update download is larger than 10000 bytes.", true},
      {"a server that sends a byte at a time", "trickle/installer.run", "100000", "1",
       "marlox.marloxUpdate.DownloadFailed: The update download took longer than its time limit.", true},
  };
  for (const auto& c : cases) {
    SetUp();
    // SetUp has just emptied the served folder, so the installer and its signature are made again
    // for each case.
    serveInstaller("installer.run");
    setSetting("QEL_UPDATE_DOWNLOAD_SIZE_LIMIT", c.sizeLimit);
    setSetting("QEL_UPDATE_DOWNLOAD_TIME_LIMIT", c.timeLimit);
    // Set above the 8 seconds allowed below, so a check that relied on the network timeout would
    // fail the test. In the slow case the 100000-byte size limit is also out of reach for a file
    // of about 40 KB, which leaves only the one-second time limit.
    setSetting("QEL_UPDATE_TIMEOUT", "10");
    publish("9.0", false, server.url(c.path));
    Session::current().queueDialogAnswer("Download Now");
    const auto start = std::chrono::steady_clock::now();
    checkForUpdates();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto e = errors();
    ASSERT_EQ(e.size(), 1u) << c.what << "\n" << Session::current().logText();
    EXPECT_EQ(e[0].rfind(c.errorStart, 0), 0u) << c.what << "\n" << e[0];
    // The limit, not the network timeout, ended it.
    EXPECT_LT(seconds, 8.0) << c.what;
    EXPECT_FALSE(fs::exists(root / "marker")) << c.what;
    EXPECT_TRUE(downloadsEmpty()) << c.what;
    auto history = Session::current().progressHistory();
    EXPECT_EQ(!history.empty(), c.windowOpened) << c.what;
    if (!history.empty()) {
      // The window must be closed after a failed download as well, or it would stay on the user's
      // screen.
      EXPECT_FALSE(history.back().open) << c.what;
    }
  }
}

TEST_F(UpdateCheck, CancelIsSeenWhileTheServerStalls) {
  // The server sends the headers and a KiB, then nothing for 20 s; the
  // network timeout is 10 s. The user's cancel still ends it at once.
  serveInstaller("installer.run");
  setSetting("QEL_UPDATE_TIMEOUT", "10");
  publish("9.0", false, server.url("stall/installer.run"));
  Session::current().queueDialogAnswer("Download Now");
  Session::current().setProgressCancelAfter(0);
  const auto start = std::chrono::steady_clock::now();
  checkForUpdates();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Five seconds is less than both the network timeout and the server's pause, so only the cancel
  // can have ended the check this early.
  EXPECT_LT(seconds, 5.0);
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
  EXPECT_FALSE(fs::exists(root / "marker"));
  EXPECT_TRUE(downloadsEmpty());
  auto history = Session::current().progressHistory();
  ASSERT_FALSE(history.empty());
  EXPECT_FALSE(history.back().open);
}

TEST_F(UpdateCheck, VerifiedInstallerRunsWithProgressAndIsDeleted) {
  publish("2.3.0.0", false, server.url("installer.run"));
  serveInstaller("installer.run");
  Session::current().queueDialogAnswer("Download Now");
  checkForUpdates();
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
  // Read right after the call, so the installer must have done its work before checkForUpdates()
  // returns.
  EXPECT_EQ(readFile(root / "marker"), "installed\n");
  EXPECT_TRUE(downloadsEmpty());
  EXPECT_EQ(Session::current().dialogs().size(), 1u);

  auto history = Session::current().progressHistory();
  // At least the opening, one step of progress and the closing.
  ASSERT_GE(history.size(), 3u);
  EXPECT_TRUE(history.front().open);
  EXPECT_EQ(history.front().title, "Downloading...");
  EXPECT_EQ(history.front().progress, 0);
  EXPECT_EQ(history.front().status, "");
  EXPECT_TRUE(history.front().interruptable);
  int last = 0, maximum = 0;
  for (const auto& state : history) {
    // Closed states are left out, so the value a state carries after the window has gone cannot
    // break the rising order checked here.
    if (!state.open) continue;
    EXPECT_GE(state.progress, last);
    last = state.progress;
    maximum = std::max(maximum, state.progress);
  }
  EXPECT_EQ(maximum, 100);
  EXPECT_FALSE(history.back().open);
}

TEST_F(UpdateCheck, CancelStopsTheDownload) {
  publish("2.3.0.0", false, server.url("installer.run"));
  serveInstaller("installer.run");
  Session::current().queueDialogAnswer("Download Now");
  Session::current().setProgressCancelAfter(2);
  checkForUpdates();
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
  EXPECT_FALSE(fs::exists(root / "marker"));
  EXPECT_TRUE(downloadsEmpty());
  EXPECT_EQ(Session::current().dialogs().size(), 1u);  // no verification dialog
  auto history = Session::current().progressHistory();
  ASSERT_FALSE(history.empty());
  EXPECT_FALSE(history.back().open);
  int maximum = 0;
  for (const auto& state : history) maximum = std::max(maximum, state.progress);
  // Had the cancel come after the last block, progress would have reached 100 and the test would
  // not show an interrupted download.
  EXPECT_LT(maximum, 100);
}

TEST_F(UpdateCheck, UnverifiedInstallerIsDeletedUnstarted) {
  // Four ways for verification to fail. In each the script itself would still run and write the
  // marker, so a missing marker shows that it was never started.
  enum class Fault { NoSignature, StrangersSignature, AlteredAfterSigning, NoSigningKey };
  for (Fault fault : {Fault::NoSignature, Fault::StrangersSignature, Fault::AlteredAfterSigning, Fault::NoSigningKey}) {
    SetUp();
    publish("2.3.0.0", false, server.url("installer.run"));
    serveInstaller("installer.run", fault == Fault::NoSignature ? nullptr
                                    : fault == Fault::StrangersSignature ? "stranger"
                                                                         : "maker");
    if (fault == Fault::AlteredAfterSigning) {
      // The added line is a shell comment: the script does the same as before, but its bytes no
      // longer match the signature made a moment ago.
      std::ofstream(root / "served" / "installer.run", std::ios::app) << "# one more line\n";
    }
    if (fault == Fault::NoSigningKey) setSetting("QEL_UPDATE_SIGNING_KEY", (root / "absent.pub").string());
    Session::current().queueDialogAnswer("Download Now");
    checkForUpdates();
    const int which = static_cast<int>(fault);
    EXPECT_TRUE(errors().empty()) << which << "\n" << Session::current().logText();
    EXPECT_FALSE(fs::exists(root / "marker")) << which;
    EXPECT_TRUE(downloadsEmpty()) << which;
    auto dialogs = Session::current().dialogs();
    // The offer comes first, then the notice that names the rejected file.
    ASSERT_EQ(dialogs.size(), 2u) << which;
    EXPECT_EQ(dialogs[1].title, "Update");
    EXPECT_NE(dialogs[1].message.find("could not be verified"), std::string::npos) << dialogs[1].message;
    EXPECT_NE(dialogs[1].message.find("installer.run"), std::string::npos);
  }
}

TEST_F(UpdateCheck, ServerChosenFileNameStaysInTheDownloadFolder) {
  const std::string refused = "<refused>";
  std::string eAcute128;
  // Each é takes two bytes in UTF-8, so 128 characters make 256 bytes. The name is refused
  // although it has far fewer than 255 characters, because the limit counts bytes.
  for (int i = 0; i < 128; ++i) eAcute128 += "\xc3\xa9";  // 256 bytes
  struct Case {
    std::string url;
    std::string name;
  };
  // The name is what follows the last slash or backslash, with each ".." taken out, so
  // "se..tup.run" becomes "setup.run"; if nothing is left, it is refused. The address with a NUL
  // is given its length, 22, because a plain C string would end at the NUL.
  const Case cases[] = {
      {"https://h/a/b/setup.run", "setup.run"},
      {"https://h/..\\\\..\\\\setup.run", "setup.run"},
      {"https://h/a/....setup.run", "setup.run"},
      {"https://h/a/se..tup.run", "setup.run"},
      {"https://h/a/", refused},
      {"https://h/a/..", refused},
      {"https://h/a/\\\\", refused},
      // Hostile names: encoded separators stay text, a NUL goes, a query is
      // part of the name, a name the file system cannot hold is refused.
      {"https://h/a/%2e%2e%2f..%2fsetup.run", "%2e%2e%2f%2fsetup.run"},
      {std::string("https://h/a/set\0up.run", 22), "setup.run"},
      {"https://h/a/setup.run?key=1&b=/../x", "x"},
      {"https://h/a/-rf", "-rf"},
      {"https://h/a/\xc3\xa9t\xc3\xa9.run", "\xc3\xa9t\xc3\xa9.run"},
      {"https://h/a/" + std::string(255, 'x'), std::string(255, 'x')},
      {"https://h/a/" + std::string(256, 'x'), refused},
      {"https://h/a/" + eAcute128, refused},
  };
  for (const auto& c : cases) {
    // Asks the module's own function inside the session. A ValueError turns into None, which the
    // second command reports as "<refused>", so both outcomes come back as one string to compare.
    std::string code = std::string("import marlox.marloxUpdate as u\n") + "try:\n    name = u.downloadFileName(" +
                       pyQuote(c.url) + ")\nexcept ValueError:\n    name = None\n";
    ASSERT_TRUE(MGlobal::executePythonCommand(MString(code))) << Session::current().logText();
    MString name;
    ASSERT_TRUE(MGlobal::executePythonCommand("'<refused>' if name is None else name", name));
    EXPECT_EQ(name.str(), c.name) << c.url.substr(0, 80);
  }
  // End to end, an address that names no file downloads nothing.
  publish("2.3.0.0", false, server.url(""));
  Session::current().queueDialogAnswer("Download Now");
  checkForUpdates();
  auto e = errors();
  ASSERT_EQ(e.size(), 1u) << Session::current().logText();
  // The address ends in a slash, so no name is left, and the download the user agreed to ends with
  // a script error.
  EXPECT_EQ(e[0].rfind("ValueError: The update address names no file", 0), 0u) << e[0];
  EXPECT_TRUE(downloadsEmpty());
}

}  // namespace
