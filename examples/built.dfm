object Form1: TForm
  Left = 0
  Top = 0
  Width = 400
  Height = 264
  Caption = 'Form1'
  ClientHeight = 264
  ClientWidth = 400
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  TextHeight = 13
  object UrlLabel1: TUrlLabel
    Left = 16
    Top = 16
    Width = 178
    Height = 17
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    ShowHint = True
    ParentShowHint = False
    Cursor = crHandPoint
    Caption = 'someone@example.org'
  end
  object UrlLabel2: TUrlLabel
    Left = 16
    Top = 48
    Width = 142
    Height = 17
    LinkType = ltHttp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    ShowHint = True
    ParentShowHint = False
    Cursor = crHandPoint
    Caption = 'www.example.org'
  end
end
