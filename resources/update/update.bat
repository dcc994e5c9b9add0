@echo off
rem Shows the notes of the update in the text editor.
start "" notepad.exe "%~dp0Read Me.txt"
