// Harrow, the bandit leader, has died out; his death is kept in the VIP information.
exit
