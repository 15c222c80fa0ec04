package wrongtype;

class Counter {
    private int count;
    private boolean done;

    public void add(int step) {
        count = count + step;
        done = true;
        count = done; // error: a boolean is not an int
    }
}
