// The update check end to end: checkForUpdates() in a host session, against
// a local HTTP server on 127.0.0.1 that serves a folder of the test's files,
// with scripted dialog answers and a throwaway signing key made here.

#include <algorithm>
#include <chrono>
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

const char* const kOfferMessage =
    "New version of Tolvane Pelorin available.\n\nVersion:\t%s \nDate:\t%s\nChanges:\t%s ";

std::string format(const char* pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && next < values.size()) {
      out += values[next++];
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
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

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
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// The local HTTP server: a Python process serving one folder. It stops when
// its standard input closes, or after a minute at most.
class LocalServer {
 public:
  bool start(const fs::path& folder) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(UPDATE_TEST_PYTHON, UPDATE_TEST_PYTHON, UPDATE_TEST_SERVER, folder.c_str(), "60", (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    // "PORT <n>\n", within ten seconds.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char buffer[64];
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (line.rfind("PORT ", 0) != 0) return false;
    port_ = std::atoi(line.c_str() + 5);
    return port_ > 0;
  }
  void stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return;
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }
  std::string url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 that nobody listens on (bound, then released).
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

class UpdateCheck : public ::testing::Test {
 protected:
  static fs::path root;
  static LocalServer server;

  static void SetUpTestSuite() {
    signal(SIGPIPE, SIG_IGN);
    root = makeScratchFolder("marlox-update-test-");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "served");
    // The maker's key pair for these tests, and a stranger's.
    for (const char* name : {"maker", "stranger"}) {
      fs::path key = root / (std::string(name) + ".key");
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
    server.stop();
    fs::remove_all(root);
  }

  void SetUp() override {
    Session& s = Session::current();
    s.reset();
    s.setMode(MGlobal::kInteractive);
    s.addScriptFolder(MODULE_SCRIPTS_DIR);
    for (const auto& entry : fs::directory_iterator(root / "served")) fs::remove_all(entry.path());
    fs::remove_all(root / "downloads");
    fs::create_directories(root / "downloads");
    fs::remove(root / "marker");
    setSetting("QEL_UPDATE_CHECK_URL", server.url("latest.json"));
    setSetting("QEL_UPDATE_SIGNING_KEY", (root / "maker.pub").string());
    setSetting("QEL_UPDATE_DOWNLOAD_DIR", (root / "downloads").string());
    setSetting("QEL_UPDATE_TIMEOUT", "2");
  }

  static void setSetting(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }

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
    script += "# " + std::string(40000, 'x') + "\n";
    writeFile(file, script);
    if (signer) {
      ASSERT_EQ(runProgram({"openssl", "dgst", "-sha256", "-sign", (root / (std::string(signer) + ".key")).string(),
                            "-out", file.string() + ".sig", file.string()}),
                0);
    }
  }

  static std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& e : Session::current().log())
      if (e.kind == LogKind::Error) out.push_back(e.text);
    return out;
  }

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
    Session::current().queueDialogAnswer("Ask me later");
    checkForUpdates();
    EXPECT_EQ(Session::current().dialogs().size(), c.offered ? 1u : 0u) << c.published;
  }
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, AskMeLaterDownloadsNothing) {
  publish("2.3.0.0", false, server.url("installer.run"));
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
  EXPECT_TRUE(Session::current().progressHistory().empty());
  EXPECT_TRUE(downloadsEmpty());
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, BatchModeOnlyNamesTheNewVersion) {
  // Nobody answers dialogs in batch mode: nothing is downloaded or started.
  Session::current().setMode(MGlobal::kBatch);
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
  setSetting("QEL_UPDATE_TIMEOUT", "0.3");
  checkForUpdates();
  close(s);
  EXPECT_TRUE(Session::current().dialogs().empty());
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
}

TEST_F(UpdateCheck, BadDocumentEndsWithTheScriptError) {
  struct Case {
    const char* document;
    const char* errorStart;
  };
  const Case cases[] = {
      {"this is not JSON", "json.decoder.JSONDecodeError: "},
      {"{\"version\": \"9.0\", \"date\": \"d\", \"changes\": \"c\", \"mustUpdate\": false}", "KeyError: 'url'"},
      {"{\"date\": \"d\", \"changes\": \"c\", \"mustUpdate\": false, \"url\": \"u\"}", "KeyError: 'version'"},
      {"[1, 2]", "ValueError: The update document is not a JSON object."},
      {"{\"version\": \"2.x\", \"date\": \"d\", \"changes\": \"c\", \"mustUpdate\": false, \"url\": \"u\"}",
       "ValueError: invalid literal for int()"},
  };
  for (const auto& c : cases) {
    Session::current().clearLog();
    writeFile(root / "served" / "latest.json", c.document);
    checkForUpdates();
    auto e = errors();
    ASSERT_EQ(e.size(), 1u) << c.document << "\n" << Session::current().logText();
    EXPECT_EQ(e[0].rfind(c.errorStart, 0), 0u) << e[0];
    EXPECT_TRUE(Session::current().logContains("# Traceback (most recent call last):"));
    EXPECT_TRUE(Session::current().dialogs().empty());
  }
}

TEST_F(UpdateCheck, VerifiedInstallerRunsWithProgressAndIsDeleted) {
  publish("2.3.0.0", false, server.url("installer.run"));
  serveInstaller("installer.run");
  Session::current().queueDialogAnswer("Download Now");
  checkForUpdates();
  EXPECT_TRUE(errors().empty()) << Session::current().logText();
  EXPECT_EQ(readFile(root / "marker"), "installed\n");
  EXPECT_TRUE(downloadsEmpty());
  EXPECT_EQ(Session::current().dialogs().size(), 1u);

  auto history = Session::current().progressHistory();
  ASSERT_GE(history.size(), 3u);
  EXPECT_TRUE(history.front().open);
  EXPECT_EQ(history.front().title, "Downloading...");
  EXPECT_EQ(history.front().progress, 0);
  EXPECT_EQ(history.front().status, "");
  EXPECT_TRUE(history.front().interruptable);
  int last = 0, maximum = 0;
  for (const auto& state : history) {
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
  EXPECT_LT(maximum, 100);
}

TEST_F(UpdateCheck, UnverifiedInstallerIsDeletedUnstarted) {
  enum class Fault { NoSignature, StrangersSignature, AlteredAfterSigning, NoSigningKey };
  for (Fault fault : {Fault::NoSignature, Fault::StrangersSignature, Fault::AlteredAfterSigning, Fault::NoSigningKey}) {
    SetUp();
    publish("2.3.0.0", false, server.url("installer.run"));
    serveInstaller("installer.run", fault == Fault::NoSignature ? nullptr
                                    : fault == Fault::StrangersSignature ? "stranger"
                                                                         : "maker");
    if (fault == Fault::AlteredAfterSigning) {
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
    ASSERT_EQ(dialogs.size(), 2u) << which;
    EXPECT_EQ(dialogs[1].title, "Update");
    EXPECT_NE(dialogs[1].message.find("could not be verified"), std::string::npos) << dialogs[1].message;
    EXPECT_NE(dialogs[1].message.find("installer.run"), std::string::npos);
  }
}

TEST_F(UpdateCheck, ServerChosenFileNameStaysInTheDownloadFolder) {
  struct Case {
    const char* url;
    const char* name;  // null: refused
  };
  const Case cases[] = {
      {"https://h/a/b/setup.run", "setup.run"},
      {"https://h/..\\\\..\\\\setup.run", "setup.run"},
      {"https://h/a/....setup.run", "setup.run"},
      {"https://h/a/se..tup.run", "setup.run"},
      {"https://h/a/", nullptr},
      {"https://h/a/..", nullptr},
      {"https://h/a/\\\\", nullptr},
  };
  for (const auto& c : cases) {
    std::string code = std::string("import marlox.marloxUpdate as u\n") + "try:\n    name = u.downloadFileName(" +
                       pyQuote(c.url) + ")\nexcept ValueError:\n    name = None\n";
    ASSERT_TRUE(MGlobal::executePythonCommand(MString(code))) << Session::current().logText();
    MString name;
    ASSERT_TRUE(MGlobal::executePythonCommand("'<refused>' if name is None else name", name));
    EXPECT_EQ(name.str(), c.name ? c.name : "<refused>") << c.url;
  }
  // End to end, an address that names no file downloads nothing.
  publish("2.3.0.0", false, server.url(""));
  Session::current().queueDialogAnswer("Download Now");
  checkForUpdates();
  auto e = errors();
  ASSERT_EQ(e.size(), 1u) << Session::current().logText();
  EXPECT_EQ(e[0].rfind("ValueError: The update address names no file", 0), 0u) << e[0];
  EXPECT_TRUE(downloadsEmpty());
}

}  // namespace
