"""Update check of the Tolvane Pelorin plug-in, run at every load.

The check asks the maker's endpoint for a small JSON document
(version, date, changes, mustUpdate, url). When the published version is
newer than this plug-in it offers to download the installer. A downloaded
installer is started only after its detached signature (the download address
followed by ".sig") has been verified with OpenSSL against the maker's pinned
public key; a file that cannot be verified is deleted unstarted and the user
is told.

Settings, read from the environment at each check:

    QEL_UPDATE_CHECK_URL     address of the update document; empty turns the
                             check off. Default: DEFAULT_URL.
    QEL_UPDATE_SIGNING_KEY   PEM file of the maker's public signing key.
                             Default: makerSigningKey.pem of this package.
    QEL_UPDATE_TIMEOUT       network timeout in seconds (at most 10).
                             Default: 3.
    QEL_UPDATE_DOWNLOAD_DIR  folder in which a private download folder is made
                             for each download. Default: the temporary folder.

In batch mode, where nobody can answer a dialog, a newer version is only
named in the Script Editor: nothing is downloaded or started.

A failed fetch of the document (no network, refused, timed out, an HTTP
error) ends the check quietly. A document that is not JSON or lacks a key
raises, so the host reports the script error.
"""

import http.client
import json
import os
import shutil
import subprocess
import tempfile
import threading
import urllib.error
import urllib.parse
import urllib.request

import maya.cmds as cmds

import marlox

DEFAULT_URL = ("https://update.brellan.com/maya/tolvane-pelorin/"
               "qel_renderer_plugin_maya_latest_version.json")
DEFAULT_TIMEOUT = 3.0
MAX_TIMEOUT = 10.0
DEFAULT_KEY_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "makerSigningKey.pem")
MAKER = "Brellan"

BLOCK_SIZE = 8192
MAX_DOCUMENT_SIZE = 1024 * 1024
MAX_SIGNATURE_SIZE = 64 * 1024

DOWNLOAD_NOW = "Download Now"
ASK_ME_LATER = "Ask me later"

# Network failures that end the check quietly.
_IO_ERRORS = (OSError, http.client.HTTPException)


class Settings(object):
    """The update check's settings as the environment gives them now."""

    def __init__(self, environ=None):
        env = os.environ if environ is None else environ
        self.url = env.get("QEL_UPDATE_CHECK_URL", DEFAULT_URL)
        self.signingKey = env.get("QEL_UPDATE_SIGNING_KEY") or DEFAULT_KEY_FILE
        self.timeout = _parseTimeout(env.get("QEL_UPDATE_TIMEOUT"))
        parent = env.get("QEL_UPDATE_DOWNLOAD_DIR") or tempfile.gettempdir()
        self.downloadParent = os.path.abspath(parent)


def _parseTimeout(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return DEFAULT_TIMEOUT
    if not value > 0:
        return DEFAULT_TIMEOUT
    return min(value, MAX_TIMEOUT)


def isNewerVersion(published, own=marlox.PLUGIN_VERSION):
    """True when the dotted version `published` is greater than `own`."""
    a = [int(part) for part in published.split(".")]
    b = [int(part) for part in own.split(".")]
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
    download folder. Raises ValueError when nothing is left."""
    name = url.split("/")[-1]
    for separator in ("\\", "/", os.sep, os.altsep, "\0"):
        if separator:
            name = name.replace(separator, "")
    while ".." in name:
        name = name.replace("..", "")
    if name in ("", "."):
        raise ValueError("The update address names no file: %r" % url)
    return name


def _checkScheme(url):
    scheme = urllib.parse.urlsplit(url).scheme.lower()
    if scheme not in ("http", "https"):
        raise ValueError("Unsupported update address: %r" % url)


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
            with urllib.request.urlopen(url, timeout=timeout) as response:
                outcome["data"] = _readLimited(response, limit, what)
        except BaseException as error:  # handed to the waiting thread
            outcome["error"] = error

    worker = threading.Thread(target=work, name="marloxUpdateFetch")
    worker.daemon = True
    worker.start()
    worker.join(timeout + 0.5)
    if worker.is_alive():
        raise TimeoutError("No answer from %s within %g s." % (url, timeout))
    if "error" in outcome:
        raise outcome["error"]
    return outcome["data"]


def fetchDocument(settings):
    """The parsed update document, or None when it could not be fetched."""
    try:
        _checkScheme(settings.url)
        data = _fetchWithin(settings.url, settings.timeout, MAX_DOCUMENT_SIZE,
                            "update document")
    except _IO_ERRORS:
        return None
    document = json.loads(data.decode("utf-8"))
    if not isinstance(document, dict):
        raise ValueError("The update document is not a JSON object.")
    return document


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


def _copyWithProgress(response, path):
    """Downloads the body into path with a progress window. False when the
    user cancelled (the partial file is removed)."""
    total = response.length
    received = 0
    blocks = 0
    cancelled = False
    cmds.progressWindow(title="Downloading...", progress=0, status="",
                        isInterruptable=True)
    try:
        with open(path, "xb") as out:
            while not cancelled:
                block = response.read(BLOCK_SIZE)
                if not block:
                    break
                out.write(block)
                blocks += 1
                received += len(block)
                if total:
                    progress = int(blocks * BLOCK_SIZE * 100 / total)
                    cmds.progressWindow(edit=True, progress=min(progress, 100))
                else:
                    cmds.progressWindow(edit=True,
                                        status="%d KB" % (received // 1024))
                cancelled = bool(cmds.progressWindow(query=True, isCancelled=True))
    finally:
        cmds.progressWindow(endProgress=True)
    if cancelled:
        os.remove(path)
        return False
    return True


def _fetchSignature(url, path, timeout):
    """Downloads url + ".sig" beside path; the signature file or None."""
    try:
        _checkScheme(url)
        with urllib.request.urlopen(url + ".sig", timeout=timeout) as response:
            if response.status != 200:
                return None
            data = _readLimited(response, MAX_SIGNATURE_SIZE, "signature")
    except _IO_ERRORS + (ValueError,):
        return None
    sigPath = path + ".sig"
    with open(sigPath, "xb") as out:
        out.write(data)
    return sigPath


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
    name = downloadFileName(url)
    _checkScheme(url)
    try:
        response = urllib.request.urlopen(url, timeout=settings.timeout)
    except urllib.error.HTTPError as error:
        print("Update download failed: the server answered %d." % error.code)
        return
    with response:
        if response.status != 200:
            print("Update download failed: the server answered %d." % response.status)
            return
        folder = tempfile.mkdtemp(prefix="marlox-update-", dir=settings.downloadParent)
        try:
            path = os.path.join(folder, name)
            if not _copyWithProgress(response, path):
                return
            sigPath = _fetchSignature(url, path, settings.timeout)
            if not verifySignature(path, sigPath, settings.signingKey):
                os.remove(path)
                refuseDownload(name)
                return
            os.chmod(path, 0o700)
            subprocess.run([path], stdin=subprocess.DEVNULL)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def checkForUpdates(settings=None):
    settings = settings or Settings()
    if not settings.url:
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
