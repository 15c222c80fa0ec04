namespace Form1
{
    class TWebForm
    {
    }
    class TWebButton
    {
    }
    class TWebEdit
    {
    }
    public class TForm1 : TWebForm
    {
        published TWebButton OkButton;
        published TWebEdit   Edit1;

    }
}
