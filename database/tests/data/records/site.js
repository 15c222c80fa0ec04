// a raw file: written back as it is
var x = 1;
var y = 'é';
