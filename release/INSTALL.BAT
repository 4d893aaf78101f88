@ECHO OFF
REM Velquor @VERSION@: copies the suite from this diskette into a directory.
IF "%1"=="/?" GOTO HELP
IF NOT EXIST INSTALL.BAT GOTO NOTHERE
IF NOT EXIST VQGUIDE.HLP GOTO NOTHERE
IF "%1"=="" GOTO DEFAULT
IF NOT EXIST %1\NUL MD %1
IF NOT EXIST %1\NUL GOTO NODIR
ECHO Copying Velquor @VERSION@ to %1
COPY *.EXE %1 >NUL
COPY VQGUIDE.HLP %1 >NUL
COPY README.TXT %1 >NUL
COPY LICENSE.TXT %1 >NUL
IF NOT EXIST %1\VQGUIDE.EXE GOTO FAILED
IF NOT EXIST %1\MIRRIX.EXE GOTO FAILED
IF NOT EXIST %1\CLOKEX.EXE GOTO FAILED
IF NOT EXIST %1\RIGSCAN.EXE GOTO FAILED
IF NOT EXIST %1\VOLSCAN.EXE GOTO FAILED
IF NOT EXIST %1\SHREDIX.EXE GOTO FAILED
IF NOT EXIST %1\HIDE.EXE GOTO FAILED
IF NOT EXIST %1\WEEKPICK.EXE GOTO FAILED
IF NOT EXIST %1\PAGPROBE.EXE GOTO FAILED
IF NOT EXIST %1\SNAPKEY.EXE GOTO FAILED
IF NOT EXIST %1\HOLDBOOT.EXE GOTO FAILED
IF NOT EXIST %1\VQGUIDE.HLP GOTO FAILED
IF NOT EXIST %1\README.TXT GOTO FAILED
IF NOT EXIST %1\LICENSE.TXT GOTO FAILED
ECHO.
ECHO Velquor @VERSION@ is installed. To have its tools on the PATH, add this
ECHO line to the end of your AUTOEXEC.BAT:
ECHO.
ECHO PATH %%PATH%%;%1
ECHO.
ECHO Then restart the machine, and type VQGUIDE for help on every tool.
GOTO END
:DEFAULT
%0 C:\VELQUOR
:HELP
ECHO INSTALL [directory]
ECHO.
ECHO Copies Velquor @VERSION@ from this diskette into the directory (C:\VELQUOR
ECHO when none is named), which it makes if need be, and shows the line to
ECHO add to AUTOEXEC.BAT. It changes no other file.
GOTO END
:NOTHERE
ECHO Make the drive that holds the Velquor diskette current, then run
ECHO INSTALL from there, for example:  A:  then  INSTALL
GOTO END
:NODIR
ECHO Cannot make the directory %1: its parent directory must exist.
GOTO END
:FAILED
ECHO Not every file could be copied to %1: is the disk full?
:END
