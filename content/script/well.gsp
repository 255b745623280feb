// The cell in front of the village well.
exit
