@echo off
rem Starts Kartovenza with the career kept in the user's application data,
rem so that a double-click continues it.
setlocal
set "folder=%APPDATA%\Kartovenza"
if not exist "%folder%" mkdir "%folder%"
"%~dp0kartovenza.exe" --career "%folder%\kartovenza.txt"
if errorlevel 1 pause
