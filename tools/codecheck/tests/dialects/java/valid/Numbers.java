package numbers;

class Stats {
    private long sum;
    private short samples;
    private float mean;
    private Object owner;

    Stats() {
        sum = 0;
        samples = 0;
        mean = 0;
        owner = null;
    }

    public void add(int value) {
        sum += value;
        samples++;
        mean = (float) sum / samples;
    }

    public int rounded() {
        return (int) mean;
    }

    public boolean owned() {
        return owner != null;
    }

    public void claim(Object who) {
        owner = who;
    }

    public String grade() {
        String answer;
        switch (rounded()) {
            case 0:
                answer = "none";
                break;
            case 1:
                answer = "one";
                break;
            default:
                answer = "many";
                break;
        }
        return answer;
    }
}
