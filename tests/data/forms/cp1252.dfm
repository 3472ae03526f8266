OBJECT Latin: TForm
  Caption = 'Grьяe А'
END