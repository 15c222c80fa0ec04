package Form1;
class TWebForm {
}
class TWebButton {
}
class TWebEdit {
}
public class TForm1 extends TWebForm {
    published TWebButton Button1;

    published message void Button1Click(TObject Sender)
    {

    }

}
