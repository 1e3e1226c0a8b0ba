"""The Tolvane Pelorin menu of the host's main window.

createMarloxMenu() builds the menu (replacing one left from an earlier
load); removeMarloxMenu() deletes it. The plug-in calls both outside batch
mode, where the host has no windows.
"""

import maya.cmds as cmds

import marlox

MENU_NAME = "marloxMenu"
MAIN_WINDOW = "MayaWindow"

# Label, MEL command; None is a divider.
_ITEMS = (
    ("Render", "marlox"),
    ("Render Settings", "select -replace TolvanePelorinGlobals"),
    None,
    ("Check for Updates",
     'python("import marlox.marloxUpdate; marlox.marloxUpdate.checkForUpdates(requested=True)")'),
    ("About " + marlox.PLUGIN_NAME,
     'confirmDialog -title "About %s" -message "%s %s" -button "OK"'
     % (marlox.PLUGIN_NAME, marlox.PLUGIN_NAME, marlox.PLUGIN_VERSION)),
)


def createMarloxMenu():
    """Builds the menu; returns its name."""
    removeMarloxMenu()
    menu = cmds.menu(MENU_NAME, parent=MAIN_WINDOW, label=marlox.PLUGIN_NAME, tearOff=True)
    for item in _ITEMS:
        if item is None:
            cmds.menuItem(parent=menu, divider=True)
        else:
            label, command = item
            cmds.menuItem(parent=menu, label=label, command=command)
    return menu


def removeMarloxMenu():
    """Deletes the menu when it exists."""
    if cmds.menu(MENU_NAME, exists=True):
        cmds.deleteUI(MENU_NAME, menu=True)
