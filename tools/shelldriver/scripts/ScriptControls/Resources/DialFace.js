var DialFace = "dial face resource";
