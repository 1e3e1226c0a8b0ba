"""Utilities of the Tolvane Pelorin plug-in, run by the plug-in at load.

setShaderCachePathEnvironment(version)
    Points MX_SHADER_CACHE_PATH, when it is not set, at the shader-cache
    folder under the user's local data folder:
    <local data>/TolvanePelorin/Maya/ShaderCache/API_<renderer API version>/
    (the local data folder is XDG_DATA_HOME when that is an absolute path,
    else ~/.local/share). It is the one folder that the plug-in's own code
    hands the renderer: compiled shaders belong to the renderer's API, not to
    a plug-in version, so every plug-in version of one API shares them. The
    folder is made with its parents. A value the user set is left alone.
"""

import os
import re

import marlox

SHADER_CACHE_VARIABLE = "MX_SHADER_CACHE_PATH"

# A plug-in version: numbers separated by dots ("2.2.4.0").
_VERSION = re.compile(r"^[0-9]+(\.[0-9]+)*$")


def localDataFolder(environ=None):
    """The user's local data folder, or None when there is no home folder."""
    env = os.environ if environ is None else environ
    xdg = env.get("XDG_DATA_HOME", "")
    if xdg and os.path.isabs(xdg):
        return os.path.normpath(xdg)
    home = env.get("HOME") or os.path.expanduser("~")
    if not home or not os.path.isabs(home):
        return None
    return os.path.join(os.path.normpath(home), ".local", "share")


def shaderCacheFolder(version, environ=None):
    """The shader-cache folder, ending in a separator; None when there is no
    local data folder.

    Raises ValueError for a version that is not numbers and dots: the
    plug-in passes its own version, and anything else is a caller's fault.
    """
    if not isinstance(version, str) or not _VERSION.match(version):
        raise ValueError("not a plug-in version: %r" % (version,))
    local = localDataFolder(environ)
    if local is None:
        return None
    api = "API_%x" % marlox.RENDERER_API_VERSION
    return os.path.join(local, "TolvanePelorin", "Maya", "ShaderCache", api) + os.sep


def setShaderCachePathEnvironment(version):
    """Sets MX_SHADER_CACHE_PATH unless it is set; returns the value in force.

    Returns None (and sets nothing) when no folder can be had.
    """
    current = os.environ.get(SHADER_CACHE_VARIABLE)
    if current:
        return current
    folder = shaderCacheFolder(version)
    if folder is None:
        return None
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError:
        return None
    os.environ[SHADER_CACHE_VARIABLE] = folder
    return folder
