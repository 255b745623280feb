// A wolf of Whisperwood has died out; the mission book counts it by itself.
exit
