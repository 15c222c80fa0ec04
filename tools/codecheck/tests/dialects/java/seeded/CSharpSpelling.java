package csharpspelling;

class Switch {
    private int flips;
    private bool on; // error: bool is C#'s spelling, Java's is boolean

    public void flip() {
        flips++;
    }
}
