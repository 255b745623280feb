// The hero's doorstep in the village.
exit
