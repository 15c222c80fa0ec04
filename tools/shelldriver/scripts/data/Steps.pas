unit Steps;

interface

procedure Touch;

implementation

procedure Spare;
begin
end;

procedure Step1;
begin
  missing1 := 1;
end;

procedure Step2;
begin
  missing2 := 2;
end;

procedure Step3;
begin
  missing3 := 3;
end;

procedure Step4;
begin
  missing4 := 4;
end;

procedure Step5;
begin
  missing5 := 5;
end;

procedure Step6;
begin
  missing6 := 6;
end;

procedure Step7;
begin
  missing7 := 7;
end;

procedure Step8;
begin
  missing8 := 8;
end;

procedure Step9;
begin
  missing9 := 9;
end;

procedure Step10;
begin
  missing10 := 10;
end;

procedure Step11;
begin
  missing11 := 11;
end;

procedure Step12;
begin
  missing12 := 12;
end;

procedure Step13;
begin
  missing13 := 13;
end;

procedure Step14;
begin
  missing14 := 14;
end;

procedure Step15;
begin
  missing15 := 15;
end;

procedure Step16;
begin
  missing16 := 16;
end;

procedure Step17;
begin
  missing17 := 17;
end;

procedure Step18;
begin
  missing18 := 18;
end;

procedure Step19;
begin
  missing19 := 19;
end;

procedure Step20;
begin
  missing20 := 20;
end;

procedure Step21;
begin
  missing21 := 21;
end;

procedure Step22;
begin
  missing22 := 22;
end;

procedure Step23;
begin
  missing23 := 23;
end;

procedure Step24;
begin
  missing24 := 24;
end;

procedure Step25;
begin
  missing25 := 25;
end;

procedure Step26;
begin
  missing26 := 26;
end;

procedure Step27;
begin
  missing27 := 27;
end;

procedure Step28;
begin
  missing28 := 28;
end;

procedure Step29;
begin
  missing29 := 29;
end;

procedure Step30;
begin
  missing30 := 30;
end;

procedure Step31;
begin
  missing31 := 31;
end;

procedure Step32;
begin
  missing32 := 32;
end;

procedure Step33;
begin
  missing33 := 33;
end;

procedure Step34;
begin
  missing34 := 34;
end;

procedure Step35;
begin
  missing35 := 35;
end;

procedure Step36;
begin
  missing36 := 36;
end;

procedure Step37;
begin
  missing37 := 37;
end;

procedure Step38;
begin
  missing38 := 38;
end;

procedure Step39;
begin
  missing39 := 39;
end;

procedure Step40;
begin
  missing40 := 40;
end;

procedure Step41;
begin
  missing41 := 41;
end;

procedure Step42;
begin
  missing42 := 42;
end;

procedure Step43;
begin
  missing43 := 43;
end;

procedure Step44;
begin
  missing44 := 44;
end;

procedure Step45;
begin
  missing45 := 45;
end;

procedure Step46;
begin
  missing46 := 46;
end;

procedure Step47;
begin
  missing47 := 47;
end;

procedure Step48;
begin
  missing48 := 48;
end;

procedure Step49;
begin
  missing49 := 49;
end;

procedure Step50;
begin
  missing50 := 50;
end;

procedure Step51;
begin
  missing51 := 51;
end;

procedure Step52;
begin
  missing52 := 52;
end;

procedure Step53;
begin
  missing53 := 53;
end;

procedure Step54;
begin
  missing54 := 54;
end;

procedure Step55;
begin
  missing55 := 55;
end;

procedure Step56;
begin
  missing56 := 56;
end;

procedure Step57;
begin
  missing57 := 57;
end;

procedure Step58;
begin
  missing58 := 58;
end;

procedure Step59;
begin
  missing59 := 59;
end;

procedure Step60;
begin
  missing60 := 60;
end;

procedure Step61;
begin
  missing61 := 61;
end;

procedure Step62;
begin
  missing62 := 62;
end;

procedure Step63;
begin
  missing63 := 63;
end;

procedure Step64;
begin
  missing64 := 64;
end;

procedure Step65;
begin
  missing65 := 65;
end;

procedure Step66;
begin
  missing66 := 66;
end;

procedure Step67;
begin
  missing67 := 67;
end;

procedure Step68;
begin
  missing68 := 68;
end;

procedure Step69;
begin
  missing69 := 69;
end;

procedure Step70;
begin
  missing70 := 70;
end;

procedure Step71;
begin
  missing71 := 71;
end;

procedure Step72;
begin
  missing72 := 72;
end;

procedure Step73;
begin
  missing73 := 73;
end;

procedure Step74;
begin
  missing74 := 74;
end;

procedure Step75;
begin
  missing75 := 75;
end;

procedure Step76;
begin
  missing76 := 76;
end;

procedure Step77;
begin
  missing77 := 77;
end;

procedure Step78;
begin
  missing78 := 78;
end;

procedure Step79;
begin
  missing79 := 79;
end;

procedure Step80;
begin
  missing80 := 80;
end;

procedure Step81;
begin
  missing81 := 81;
end;

procedure Step82;
begin
  missing82 := 82;
end;

procedure Step83;
begin
  missing83 := 83;
end;

procedure Step84;
begin
  missing84 := 84;
end;

procedure Step85;
begin
  missing85 := 85;
end;

procedure Step86;
begin
  missing86 := 86;
end;

procedure Step87;
begin
  missing87 := 87;
end;

procedure Step88;
begin
  missing88 := 88;
end;

procedure Step89;
begin
  missing89 := 89;
end;

procedure Step90;
begin
  missing90 := 90;
end;

procedure Step91;
begin
  missing91 := 91;
end;

procedure Step92;
begin
  missing92 := 92;
end;

procedure Step93;
begin
  missing93 := 93;
end;

procedure Step94;
begin
  missing94 := 94;
end;

procedure Step95;
begin
  missing95 := 95;
end;

procedure Step96;
begin
  missing96 := 96;
end;

procedure Step97;
begin
  missing97 := 97;
end;

procedure Step98;
begin
  missing98 := 98;
end;

procedure Step99;
begin
  missing99 := 99;
end;

procedure Step100;
begin
  missing100 := 100;
end;

procedure Step101;
begin
  missing101 := 101;
end;

procedure Step102;
begin
  missing102 := 102;
end;

procedure Step103;
begin
  missing103 := 103;
end;

procedure Step104;
begin
  missing104 := 104;
end;

procedure Step105;
begin
  missing105 := 105;
end;

procedure Step106;
begin
  missing106 := 106;
end;

procedure Step107;
begin
  missing107 := 107;
end;

procedure Step108;
begin
  missing108 := 108;
end;

procedure Step109;
begin
  missing109 := 109;
end;

procedure Step110;
begin
  missing110 := 110;
end;

procedure Step111;
begin
  missing111 := 111;
end;

procedure Step112;
begin
  missing112 := 112;
end;

procedure Step113;
begin
  missing113 := 113;
end;

procedure Step114;
begin
  missing114 := 114;
end;

procedure Step115;
begin
  missing115 := 115;
end;

procedure Step116;
begin
  missing116 := 116;
end;

procedure Step117;
begin
  missing117 := 117;
end;

procedure Step118;
begin
  missing118 := 118;
end;

procedure Step119;
begin
  missing119 := 119;
end;

procedure Step120;
begin
  missing120 := 120;
end;

procedure Touch;
begin
end;

end.
