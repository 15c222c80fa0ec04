namespace Runner
{
    public class TRunner : TObject
    {
        public int Count;
        public void Run()
        {
            Count = Sum(Count);
        }
        public int Sum(int Value)
        {
            return Value + 1;
        }
        public void Again()
        {
            Run();
        }
    }
}
