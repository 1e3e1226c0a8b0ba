// The host program rendering scene files end to end.
