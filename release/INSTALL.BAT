@ECHO OFF
REM Velquor @VERSION@: copies the suite from this diskette into a directory.
REM MIRRIX copies, so a file there newer than the diskette's stays; VQINST
REM works out what batch cannot: full names, the checks, and the report.
IF "%1"=="/?" GOTO HELP
IF NOT EXIST INSTALL.BAT GOTO NOTHERE
IF NOT EXIST VQINST.EXE GOTO NOTHERE
IF NOT EXIST MIRRIX.EXE GOTO NOTHERE
IF "%1"=="" GOTO DEFAULT
VQINST PREPARE %1
IF ERRORLEVEL 1 GOTO END
FOR %%F IN (*.EXE *.HLP *.TXT) DO IF NOT %%F==VQINST.EXE MIRRIX %%F %1
VQINST REPORT %1
GOTO END
:DEFAULT
%0 C:\VELQUOR
:HELP
ECHO INSTALL [directory]
ECHO.
ECHO Copies Velquor @VERSION@ from this diskette into the directory (C:\VELQUOR
ECHO when none is named), which it makes if need be, and shows the line to
ECHO add to AUTOEXEC.BAT. A file there that is newer than the diskette's
ECHO copy is kept, older ones are updated. It changes no other file.
GOTO END
:NOTHERE
ECHO Make the drive that holds the Velquor diskette current, then run
ECHO INSTALL from there, for example:  A:  then  INSTALL
:END
