"""Update check of the Tolvane Pelorin plug-in, run at every load.

The check asks the maker's endpoint for a small JSON document
(version, date, changes, mustUpdate, url). When the published version is
newer than this plug-in it offers to download the installer. A downloaded
installer is started only after its detached signature (the download address
followed by ".sig") has been verified with OpenSSL against the maker's pinned
public key; a file that cannot be verified is deleted unstarted and the user
is told.

The endpoint is a packaging setting: the build writes it into the module
(marloxPackaging.UPDATE_ENDPOINT, from the CMake option QEL_UPDATE_ENDPOINT),
and the maker's public key ships as makerSigningKey.pem (the CMake option
QEL_UPDATE_SIGNING_KEY_FILE replaces it). A build without an endpoint has the
check off, and says so once in the Script Editor.

Settings, read from the environment at each check:

    QEL_UPDATE_CHECK_URL     address of the update document, in place of the
                             packaged endpoint; empty turns the check off.
    QEL_UPDATE_SIGNING_KEY   PEM file of the maker's public signing key.
                             Default: makerSigningKey.pem of this package.
    QEL_UPDATE_TIMEOUT       network timeout in seconds (at most 10) for each
                             wait on the network. Default: 3.
    QEL_UPDATE_DOWNLOAD_TIME_LIMIT
                             seconds that the installer and its signature may
                             take together. Default: 1800.
    QEL_UPDATE_DOWNLOAD_SIZE_LIMIT
                             largest installer accepted, in bytes.
                             Default: 1 GiB.
    QEL_UPDATE_DOWNLOAD_DIR  folder in which a private download folder is made
                             for each download. Default: the temporary folder.

Only http and https addresses are followed, redirects included. While the
installer and its signature download, the user's cancel is looked at least
every second, whatever the network does.

In batch mode, where nobody can answer a dialog, a newer version is only
named in the Script Editor: nothing is downloaded or started.

A failed fetch of the document (no network, refused, timed out, an HTTP
error, a refused redirect) ends the check quietly. A document that is not a
JSON object of the five fields with their types (strings, and mustUpdate a
JSON true or false), whose versions are not plain decimal numbers separated
by dots, or that is too large raises, so that the host reports the script
error.
"""

import http.client
import json
import os
import queue
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

import maya.cmds as cmds

import marlox

try:
    from marlox import marloxPackaging as _packaging
except ImportError:  # the package as it stands in the sources: no endpoint
    _packaging = None

PACKAGED_URL = getattr(_packaging, "UPDATE_ENDPOINT", "") if _packaging else ""
DEFAULT_TIMEOUT = 3.0
MAX_TIMEOUT = 10.0
DEFAULT_DOWNLOAD_TIME_LIMIT = 1800.0
DEFAULT_DOWNLOAD_SIZE_LIMIT = 1024 * 1024 * 1024
DEFAULT_KEY_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "makerSigningKey.pem")
MAKER = "Brellan"

BLOCK_SIZE = 8192
MAX_DOCUMENT_SIZE = 1024 * 1024
MAX_SIGNATURE_SIZE = 64 * 1024
# How often, at least, a download looks at the user's cancel (seconds).
CANCEL_POLL = 0.25

# The fields of the update document, their JSON types and their longest text.
_FIELDS = (("version", str, 64), ("date", str, 256), ("changes", str, 64 * 1024),
           ("mustUpdate", bool, None), ("url", str, 8192))
# A version: plain decimal numbers (ASCII digits) separated by dots.
_VERSION = re.compile(r"[0-9]+(?:\.[0-9]+)*", re.ASCII)
# A file name longer than this cannot be made on the usual file systems.
_MAX_FILE_NAME_BYTES = 255

DOWNLOAD_NOW = "Download Now"
ASK_ME_LATER = "Ask me later"

# Network failures that end the check quietly.
_IO_ERRORS = (OSError, http.client.HTTPException)

# Whether "the check is off" has been said in this session.
_offNoted = False


class Settings(object):
    """The update check's settings as the environment gives them now."""

    def __init__(self, environ=None):
        env = os.environ if environ is None else environ
        self.fromEnvironment = "QEL_UPDATE_CHECK_URL" in env
        self.url = env.get("QEL_UPDATE_CHECK_URL", PACKAGED_URL)
        self.signingKey = env.get("QEL_UPDATE_SIGNING_KEY") or DEFAULT_KEY_FILE
        self.timeout = _parsePositive(env.get("QEL_UPDATE_TIMEOUT"), DEFAULT_TIMEOUT, MAX_TIMEOUT)
        self.downloadTimeLimit = _parsePositive(env.get("QEL_UPDATE_DOWNLOAD_TIME_LIMIT"),
                                                DEFAULT_DOWNLOAD_TIME_LIMIT)
        self.downloadSizeLimit = int(_parsePositive(env.get("QEL_UPDATE_DOWNLOAD_SIZE_LIMIT"),
                                                    DEFAULT_DOWNLOAD_SIZE_LIMIT))
        parent = env.get("QEL_UPDATE_DOWNLOAD_DIR") or tempfile.gettempdir()
        self.downloadParent = os.path.abspath(parent)


def _parsePositive(text, default, maximum=None):
    """A positive number from a setting's text, else the default."""
    try:
        value = float(text)
    except (TypeError, ValueError):
        return default
    if not value > 0 or value != value or value == float("inf"):
        return default
    return min(value, maximum) if maximum is not None else value


def parseVersion(text):
    """The numbers of a dotted version ("2.2.4.0"). Raises ValueError for
    anything but plain ASCII decimal numbers separated by dots."""
    if not isinstance(text, str) or not _VERSION.fullmatch(text) or len(text) > 64:
        raise ValueError("Not a version: %r" % (text[:80] if isinstance(text, str) else text,))
    return [int(part) for part in text.split(".")]


def isNewerVersion(published, own=marlox.PLUGIN_VERSION):
    """True when the dotted version `published` is greater than `own`."""
    a = parseVersion(published)
    b = parseVersion(own)
    length = max(len(a), len(b))
    a += [0] * (length - len(a))
    b += [0] * (length - len(b))
    for x, y in zip(a, b):
        if x != y:
            return x > y
    return False


def downloadFileName(url):
    """The installer's file name: the last "/" component of the address,
    with folder separators and ".." removed, so that it stays in the
    download folder. Raises ValueError when nothing is left or the name is
    too long to be made."""
    name = url.split("/")[-1]
    for separator in ("\\", "/", os.sep, os.altsep, "\0"):
        if separator:
            name = name.replace(separator, "")
    while ".." in name:
        name = name.replace("..", "")
    if name in ("", "."):
        raise ValueError("The update address names no file: %r" % url[:200])
    if len(name.encode("utf-8", "surrogatepass")) > _MAX_FILE_NAME_BYTES:
        raise ValueError("The update address names a file whose name is too long: %r" % url[:200])
    return name


def _checkScheme(url):
    scheme = urllib.parse.urlsplit(url).scheme.lower()
    if scheme not in ("http", "https"):
        raise ValueError("Unsupported update address: %r" % url[:200])


class RefusedRedirect(urllib.error.URLError):
    """A redirect to an address that is neither http nor https."""


def _refuseUnlessHttp(url):
    scheme = urllib.parse.urlsplit(url).scheme.lower()
    if scheme not in ("http", "https"):
        raise RefusedRedirect("redirected to an address that is not http or https: %r" % url[:200])


class _CheckedRedirectHandler(urllib.request.HTTPRedirectHandler):
    """Follows a redirect only to an http or https address: each Location is
    checked before the library's own rules (which would let ftp through),
    and again as the request it makes."""

    def http_error_302(self, req, fp, code, msg, headers):
        location = headers.get("location") or headers.get("uri")
        if location:
            _refuseUnlessHttp(urllib.parse.urljoin(req.full_url, location.strip()))
        return super().http_error_302(req, fp, code, msg, headers)

    http_error_301 = http_error_303 = http_error_307 = http_error_308 = http_error_302

    def redirect_request(self, req, fp, code, msg, headers, newurl):
        _refuseUnlessHttp(newurl)
        return super().redirect_request(req, fp, code, msg, headers, newurl)


def _opener():
    """An opener that speaks http and https only, redirects checked."""
    opener = urllib.request.OpenerDirector()
    for handler in (urllib.request.ProxyHandler(), urllib.request.UnknownHandler(),
                    urllib.request.HTTPHandler(), urllib.request.HTTPSHandler(),
                    urllib.request.HTTPDefaultErrorHandler(), _CheckedRedirectHandler(),
                    urllib.request.HTTPErrorProcessor()):
        opener.add_handler(handler)
    return opener


def _open(url, timeout):
    _checkScheme(url)
    return _opener().open(url, timeout=timeout)


def _readLimited(response, limit, what):
    data = response.read(limit + 1)
    if len(data) > limit:
        raise ValueError("The %s is larger than %d bytes." % (what, limit))
    return data


def _fetchWithin(url, timeout, limit, what):
    """Fetches a small document, the whole fetch (name look-up included)
    bounded by about `timeout` seconds. Network failures raise OSError."""
    outcome = {}

    def work():
        try:
            with _open(url, timeout) as response:
                outcome["data"] = _readLimited(response, limit, what)
        except BaseException as error:  # handed to the waiting thread
            outcome["error"] = error

    worker = threading.Thread(target=work, name="marloxUpdateFetch")
    worker.daemon = True
    worker.start()
    worker.join(timeout + 0.5)
    if worker.is_alive():
        raise TimeoutError("No answer from %s within %g s." % (url[:200], timeout))
    if "error" in outcome:
        raise outcome["error"]
    return outcome["data"]


def parseDocument(data):
    """The update document from its bytes, every field checked. Raises
    ValueError (or KeyError for a missing field) for a document that is not
    one."""
    try:
        document = json.loads(data.decode("utf-8"))
    except RecursionError:
        raise ValueError("The update document is nested too deeply.") from None
    if not isinstance(document, dict):
        raise ValueError("The update document is not a JSON object.")
    for key, kind, longest in _FIELDS:
        value = document[key]
        if not isinstance(value, kind):
            raise ValueError("The update document's %r is not a JSON %s." %
                             (key, "true or false" if kind is bool else "string"))
        if longest is not None and len(value) > longest:
            raise ValueError("The update document's %r is longer than %d characters." % (key, longest))
    parseVersion(document["version"])
    return document


def fetchDocument(settings):
    """The parsed update document, or None when it could not be fetched."""
    try:
        _checkScheme(settings.url)
        data = _fetchWithin(settings.url, settings.timeout, MAX_DOCUMENT_SIZE,
                            "update document")
    except _IO_ERRORS:
        return None
    return parseDocument(data)


def isBatchMode():
    return bool(cmds.about(batch=True))


def askUser(version, date, changes, mustUpdate):
    message = ("New version of Tolvane Pelorin available.\n\n"
               "Version:\t%s \nDate:\t%s\nChanges:\t%s " % (version, date, changes))
    if mustUpdate:
        return cmds.confirmDialog(title="Update", message=message,
                                  button=[DOWNLOAD_NOW], defaultButton=DOWNLOAD_NOW)
    return cmds.confirmDialog(title="Update", message=message,
                              button=[DOWNLOAD_NOW, ASK_ME_LATER],
                              defaultButton=DOWNLOAD_NOW,
                              cancelButton=ASK_ME_LATER,
                              dismissString=ASK_ME_LATER)


class DownloadFailed(Exception):
    """A download that could not be completed: the reason is the message."""


_LATE_MESSAGE = "The update download took longer than its time limit."


class _Cancelled(Exception):
    pass


class _Transfer(object):
    """One download on a worker thread. The worker opens the address and
    reads blocks into a bounded queue; the caller, on the main thread, takes
    them with a short wait, so that it can look at the user's cancel and the
    time limit however slowly the network answers. abort() wakes a worker
    that waits on the network."""

    def __init__(self, url, timeout):
        self._url = url
        self._timeout = timeout
        self._items = queue.Queue(maxsize=64)
        self._stop = threading.Event()
        self._response = None
        self._worker = threading.Thread(target=self._run, name="marloxUpdateDownload")
        self._worker.daemon = True

    def start(self):
        self._worker.start()

    def _put(self, item):
        while not self._stop.is_set():
            try:
                self._items.put(item, timeout=CANCEL_POLL)
                return True
            except queue.Full:
                pass
        return False

    def _run(self):
        try:
            response = _open(self._url, self._timeout)
        except urllib.error.HTTPError as error:
            error.close()
            self._put(("status", error.code, None))
            return
        except BaseException as error:  # handed to the main thread
            self._put(("error", error, None))
            return
        self._response = response
        try:
            with response:
                if not self._put(("status", response.status, response.length)):
                    return
                if response.status != 200:
                    return
                while not self._stop.is_set():
                    block = response.read(BLOCK_SIZE)
                    if not block:
                        self._put(("end", None, None))
                        return
                    if not self._put(("data", block, None)):
                        return
        except BaseException as error:
            self._put(("error", error, None))

    def next(self, deadline, cancelled, late=None):
        """The next item: ("status", code, length), ("data", bytes, None),
        ("end", ...) or ("error", exception, ...). Looks at cancelled() and the
        deadline at least every CANCEL_POLL seconds while it waits; past the
        deadline raises DownloadFailed(late)."""
        while True:
            try:
                return self._items.get(timeout=CANCEL_POLL)
            except queue.Empty:
                pass
            if cancelled():
                raise _Cancelled()
            if time.monotonic() > deadline:
                raise DownloadFailed(late or _LATE_MESSAGE)

    def abort(self):
        self._stop.set()
        response = self._response
        # A read that waits on the network ends when its socket shuts down.
        sock = getattr(getattr(getattr(response, "fp", None), "raw", None), "_sock", None)
        if sock is not None:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def _download(url, path, settings, deadline, limit, cancelled, progress=None):
    """Downloads url into the new file path within the deadline and the size
    limit; the HTTP status it answered (only 200 downloads anything). Raises
    _Cancelled when cancelled() turns true, DownloadFailed when the download
    cannot be completed."""
    transfer = _Transfer(url, settings.timeout)
    transfer.start()
    try:
        # The answer comes within the network timeout of the connection and
        # of the request (a name look-up that hangs included).
        answerBy = min(deadline, time.monotonic() + 2 * settings.timeout + 0.5)
        kind, code, total = transfer.next(answerBy, cancelled,
                                          "The update download failed: no answer from the server.")
        if kind == "error":
            reason = code.reason if isinstance(code, urllib.error.URLError) else code
            raise DownloadFailed("The update download failed: %s" % (reason,))
        if code != 200:
            return code
        if total is not None and total > limit:
            raise DownloadFailed("The update download is larger than %d bytes." % limit)
        if progress:
            progress.open()
        received = 0
        blocks = 0
        with open(path, "xb") as out:
            while True:
                kind, block, _ = transfer.next(deadline, cancelled)
                if kind == "end":
                    break
                if kind == "error":
                    raise DownloadFailed("The update download failed: %s" % (block,))
                received += len(block)
                if received > limit:
                    raise DownloadFailed("The update download is larger than %d bytes." % limit)
                out.write(block)
                blocks += 1
                if progress:
                    progress.update(blocks, received, total)
                if cancelled():
                    raise _Cancelled()
                if time.monotonic() > deadline:
                    raise DownloadFailed(_LATE_MESSAGE)
        return code
    finally:
        transfer.abort()


class _Progress(object):
    """The progress window of a download."""

    def __init__(self):
        self.isOpen = False

    def open(self):
        cmds.progressWindow(title="Downloading...", progress=0, status="",
                            isInterruptable=True)
        self.isOpen = True

    def update(self, blocks, received, total):
        if total:
            progress = int(blocks * BLOCK_SIZE * 100 / total)
            cmds.progressWindow(edit=True, progress=min(progress, 100))
        else:
            cmds.progressWindow(edit=True, status="%d KB" % (received // 1024))

    def cancelled(self):
        return self.isOpen and bool(cmds.progressWindow(query=True, isCancelled=True))

    def close(self):
        if self.isOpen:
            cmds.progressWindow(endProgress=True)
            self.isOpen = False


def verifySignature(path, sigPath, keyPath):
    """True only when OpenSSL confirms that sigPath is a signature of path
    made with the private key of the public key in keyPath. Anything that
    prevents the check (no openssl, no key, no signature) gives False."""
    openssl = shutil.which("openssl")
    if not openssl or not sigPath or not os.path.isfile(keyPath):
        return False
    try:
        result = subprocess.run(
            [openssl, "dgst", "-sha256", "-verify", keyPath,
             "-signature", sigPath, path],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, timeout=120)
    except (OSError, subprocess.SubprocessError):
        return False
    return result.returncode == 0 and result.stdout.strip() == b"Verified OK"


def refuseDownload(name):
    cmds.confirmDialog(
        title="Update",
        message=("The downloaded installer \"%s\" could not be verified as "
                 "signed by %s. It has been deleted and was not started."
                 % (name, MAKER)),
        button=["OK"], defaultButton="OK", cancelButton="OK", dismissString="OK")


def downloadAndInstall(url, settings):
    """Downloads the installer and its signature and starts the installer
    once the signature is verified. A cancel ends it quietly; a download that
    fails raises DownloadFailed (the host reports it); nothing downloaded is
    left behind."""
    name = downloadFileName(url)
    _checkScheme(url)
    deadline = time.monotonic() + settings.downloadTimeLimit
    progress = _Progress()
    folder = tempfile.mkdtemp(prefix="marlox-update-", dir=settings.downloadParent)
    try:
        path = os.path.join(folder, name)
        sigPath = path + ".sig"
        try:
            status = _download(url, path, settings, deadline, settings.downloadSizeLimit,
                               progress.cancelled, progress)
            if status != 200:
                print("Update download failed: the server answered %d." % status)
                return
            # The signature, with the window still open to cancel it; one
            # that cannot be had fails the verification below.
            try:
                signed = _download(url + ".sig", sigPath, settings, deadline,
                                   MAX_SIGNATURE_SIZE, progress.cancelled) == 200
            except DownloadFailed:
                signed = False
        except _Cancelled:
            return
        finally:
            progress.close()
        if not signed or not verifySignature(path, sigPath, settings.signingKey):
            os.remove(path)
            refuseDownload(name)
            return
        os.chmod(path, 0o700)
        subprocess.run([path], stdin=subprocess.DEVNULL)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def _noteCheckOff(settings, requested):
    """Says once in a session (and whenever the user asks for a check) that
    the check is off."""
    global _offNoted
    if _offNoted and not requested:
        return
    _offNoted = True
    if settings.fromEnvironment:
        print("The Tolvane Pelorin update check is off: QEL_UPDATE_CHECK_URL is empty.")
    else:
        print("The Tolvane Pelorin update check is off: this build names no update "
              "endpoint.")


def checkForUpdates(settings=None, requested=False):
    """The update check. requested: the user asked for it (the menu)."""
    settings = settings or Settings()
    if not settings.url:
        _noteCheckOff(settings, requested)
        return
    document = fetchDocument(settings)
    if document is None:
        return
    version = document["version"]
    date = document["date"]
    changes = document["changes"]
    mustUpdate = document["mustUpdate"]
    url = document["url"]
    if not isNewerVersion(version):
        return
    if isBatchMode():
        # Nobody can answer a dialog here, and nothing is installed unattended.
        print("New version of Tolvane Pelorin available: %s (%s). Load the plug-in "
              "in an interactive session to download it." % (version, date))
        return
    if askUser(version, date, changes, mustUpdate) != DOWNLOAD_NOW:
        return
    downloadAndInstall(url, settings)
