object LinkForm: TForm
  Left = 120
  Top = 80
  Caption = 'Links'
  ClientHeight = 220
  ClientWidth = 380
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'MS Sans Serif'
  ShowHint = True
  object HomePage: TUrlLabel
    Left = 16
    Top = 16
    Width = 160
    Height = 17
    Hint = 'Our home page'
    LinkType = ltHttp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    ShowHint = True
    Cursor = crHandPoint
    Caption = 'www.example.org'
  end
  object HomePageAgain: TUrlLabel
    Left = 16
    Top = 44
    Width = 160
    Height = 17
    Alias = 'The same page, under another name'
    LinkType = ltHttp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuProperty]
    ShowHint = True
    Cursor = crHandPoint
    Caption = 'www.example.org'
  end
  object Mail: TUrlLabel
    Left = 16
    Top = 72
    Width = 160
    Height = 17
    LinkType = ltEmail
    MenuItems = [lmnuOpen, lmnuCopyUrl]
    ShowHint = True
    Cursor = crHandPoint
    Caption = 'info@example.org'
  end
  object Downloads: TUrlLabel
    Left = 16
    Top = 100
    Width = 160
    Height = 17
    LinkType = ltFtp
    VisitedColor = clGreen
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    ShowHint = True
    Cursor = crHandPoint
    Caption = 'ftp.example.org/pub'
  end
  object LongLink: TUrlLabel
    Left = 16
    Top = 128
    Width = 180
    Height = 17
    AutoSize = False
    LinkType = ltHttp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    ShowHint = True
    Cursor = crHandPoint
    Caption = 'www.example.org/a/rather/long/path/to/a/page/that/does/not/fit.html'
  end
  object Docs: TUrlLabel
    Left = 16
    Top = 156
    Width = 160
    Height = 17
    LinkType = ltFile
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    ShowHint = True
    Cursor = crHandPoint
    Caption = '/usr/share/doc'
  end
end
