// The path a few steps into Whisperwood.
exit
